#include "catalog/FamilyNames.h"

#include "station/TextEntry.h"
#include "base/Translation.h"

#include <QSet>

namespace FamilyNames {

QString NewFamilyName(int listedBefore)
{
    return _("new family") + QLatin1Char(' ') + QString::number(listedBefore);
}

QString CopyFamilyName(const QString& base, const QStringList& taken, int maxLength)
{
    QSet<QString> used;
    for (const QString& name : taken)
        used.insert(name.trimmed());
    for (int n = 1;; ++n) {
        const QString prefix = _("Copy(") + QString::number(n) + QStringLiteral(") ");
        QString candidate = prefix + base;
        if (candidate.size() > maxLength)
            candidate = prefix + base.left(qMax(0, maxLength - int(prefix.size())));
        if (!used.contains(candidate.trimmed()))
            return candidate;
    }
}

QString TakenNameProblem(const QString& name, const QStringList& otherNames)
{
    const QString trimmed = name.trimmed();
    for (const QString& other : otherNames)
        if (other.trimmed() == trimmed)
            return _("Another family is already named \"%1\". Family names must differ.").arg(trimmed);
    return QString();
}

QString FieldTextProblem(const QString& text, int maxLength, const TextCodec* codec, const QString& columnName)
{
    return TextEntry::problem(text, maxLength, codec, columnName);
}

} // namespace FamilyNames
