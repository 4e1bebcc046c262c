#pragma once

#include <QString>
#include <QStringList>
#include <functional>

// The rules a catalog entry's display name must meet: not blank, at most 32 characters,
// not taken by another entry (nor by a name of the optional list, compared without regard
// to case).
namespace EntryNameRules {

constexpr int maxLength = 32;

struct Verdict
{
    QString name;        // the text trimmed of blanks at both ends
    bool acceptEnabled;  // false for a blank name
    bool accepted;
    QString error;       // what the error line shows (empty when accepted or blank)
};

// `findByShortName` answers the id of the entry with that name, or 0.
Verdict check(const QString& text, const QStringList* taken,
              const std::function<int(const QString&)>& findByShortName);

} // namespace EntryNameRules
