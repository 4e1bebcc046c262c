#include "catalog/EntryNameRules.h"

#include "base/Translation.h"

namespace EntryNameRules {

Verdict check(const QString& text, const QStringList* taken,
              const std::function<int(const QString&)>& findByShortName)
{
    Verdict v{text.trimmed(), false, false, QString()};
    if (v.name.isEmpty())
        return v;
    v.acceptEnabled = true;
    if (v.name.size() > maxLength) {
        v.error = _("File name must be shortened to 32 characters.");
        return v;
    }
    // With a list that does not hold the name the catalog is still asked.
    if ((taken && taken->contains(v.name, Qt::CaseInsensitive)) || (findByShortName && findByShortName(v.name) != 0)) {
        v.error = _("name already exists") + QLatin1Char('!');
        return v;
    }
    v.accepted = true;
    return v;
}

} // namespace EntryNameRules
