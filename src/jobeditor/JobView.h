#pragma once

#include <QObject>
#include <memory>

struct tSST;

// What the job model needs from the window that shows the job: a marker control for each
// bolt record, and drawing a record's marker on the picture.
class JobView
{
public:
    virtual ~JobView() = default;
    // A new marker control on the picture panel for the record (owned by the record).
    virtual std::unique_ptr<QObject> createMarker(tSST& record) = 0;
    // Places the record's marker and paints its picture; the record's step numbers are
    // current. A selected marker comes to the front.
    virtual void paintMarker(tSST& record, bool selected) = 0;
};
