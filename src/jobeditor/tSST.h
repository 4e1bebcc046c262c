#pragma once

#include "station/TDBModule.h"

#include <QObject>
#include <QString>
#include <memory>
#include <optional>

struct ProgramSettings;

// The editor's record of one bolt of the open job: its marker on the picture, where the
// marker sits (fractions of the picture) and how large it is, the bolt's name and position
// sensor, its steps in the saved sequence with their operations, and its task and action
// property values.
struct tSST
{
    // A record with every configured task property, and every action property for each of
    // the stages -1, 0 and 1, present with an empty value.
    explicit tSST(const ProgramSettings& settings);
    ~tSST();
    tSST(const tSST&) = delete;
    tSST& operator=(const tSST&) = delete;

    // The marker control on the picture panel; made by the window that shows the record,
    // owned and destroyed with the record. None in a record without window.
    std::unique_ptr<QObject> image;

    int bolt = 0;
    double posX = 0;
    double posY = 0;
    int sizeDivisor = 20;
    QString name = QStringLiteral("0");
    int posSensor = 0;
    int preStepNo = 0;
    int finalStepNo = 0;
    int checkStepNo = 0;
    qint16 preOperation = 0;
    qint16 finalOperation = 0;
    qint16 checkOperation = 0;
    PropertyMap taskProperties;
    StepPropertyMap actionProperties;

    // Whether the marker has a place on the picture. A bolt whose marker row is missing or
    // holds no position or size is not placed: it has no marker until the planner places it.
    bool placed = true;
    // The marker as it is stored (no row: nothing stored), so that saving writes the
    // marker only when the planner placed, moved or resized it.
    struct StoredMarker
    {
        bool row = false;
        std::optional<double> x, y;
        std::optional<int> ratio;
    };
    StoredMarker stored;
    // Whether posX, posY and sizeDivisor are what is stored.
    bool markerAsStored() const;

    // The step number and operation of the stage (-1, 0, 1); 0 and -1 for another value.
    int stepNo(int stage) const;
    qint16 operation(int stage) const;
};
