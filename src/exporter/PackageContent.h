#pragma once

#include <QJsonObject>
#include <QString>

// Reading an export package a person names: only its description (station.json) is read,
// in place, after its checksum in SHA256SUMS was verified; nothing is extracted or written.
// A folder that is no package, a damaged or foreign package, or one too large to be a
// description, is refused with a message that says why.
namespace PackageContent {

struct Description
{
    QJsonObject content;
    QString error; // empty when the description was read
    bool ok() const { return error.isEmpty(); }
};

// The largest description read (a station of thousands of jobs stays well below it).
constexpr qint64 maximumDescriptionSize = qint64(512) * 1024 * 1024;

Description read(const QString& packageFolder);

// The newest complete package in the export folder (by name: its time and revision); empty
// when there is none.
QString latest(const QString& exportFolder);

} // namespace PackageContent
