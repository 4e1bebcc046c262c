/*
 * Maps a catalog entry's NODE value to its kind and to words for messages, treating invalid, null
 * and non-numeric values alike as unknown.
 */
#include "station/CatalogNode.h"

namespace CatalogNode {

Kind kindOf(const QVariant& node)
{
    if (!node.isValid() || node.isNull())
        return Kind::Unknown;
    bool ok = false;
    // The ok flag catches a value that is not a number: text "x" gives Unknown, while "1" gives
    // Job.
    const qlonglong value = node.toLongLong(&ok);
    if (!ok)
        return Kind::Unknown;
    if (value == 1)
        return Kind::Job;
    if (value == 0)
        return Kind::Group;
    return Kind::Unknown;
}

QString kindWord(Kind kind)
{
    switch (kind) {
    case Kind::Group: return QStringLiteral("group");
    case Kind::Job: return QStringLiteral("job");
    case Kind::Unknown: break;
    }
    return QStringLiteral("unknown");
}

QString storedText(const QVariant& node)
{
    return !node.isValid() || node.isNull() ? QStringLiteral("empty") : node.toString();
}

} // namespace CatalogNode
