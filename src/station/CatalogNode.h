#pragma once

#include <QString>
#include <QVariant>

// What a catalog entry is, read from its NODE: 1 a job, 0 a group, anything else (an empty
// NODE included) an entry of unknown kind, which is neither opened as a job nor described as
// a group. Both the editor and the import program read NODE by this rule.
namespace CatalogNode {

enum class Kind { Group, Job, Unknown };

Kind kindOf(const QVariant& node);
// "group", "job" or "unknown" (the words of the station description).
QString kindWord(Kind kind);
// NODE as it is stored, for messages: its number, or "empty".
QString storedText(const QVariant& node);

} // namespace CatalogNode
