#include "catalog/UnreadablePictures.h"

#include "base/Translation.h"
#include "firebird/FbError.h"
#include "station/txQuery.h"

#include <QStringList>

namespace {
// At most this many entries are named in one message.
constexpr int listedEntries = 20;
} // namespace

bool UnreadablePictures::add(int part, const QString& error)
{
    if (m_known.contains(part))
        return false;
    m_known.insert(part);
    m_pending.insert(part, error);
    return true;
}

QString UnreadablePictures::takeMessage()
{
    if (m_pending.isEmpty())
        return QString();
    QStringList lines;
    for (auto it = m_pending.cbegin(); it != m_pending.cend() && lines.size() < listedEntries; ++it) {
        QString name;
        try {
            txQuery q(QString::asprintf("select SHORT from PART where PART = %d", it.key()));
            if (!q.eof())
                name = q.text(0).trimmed();
        } catch (const FbError&) {
            // the id stands for the name
        }
        if (name.isEmpty())
            name = QString::number(it.key());
        const QString reason = it.value().isEmpty() ? _("not a picture") : it.value();
        lines << QStringLiteral("%1: %2").arg(name, reason);
    }
    if (m_pending.size() > listedEntries)
        lines << QStringLiteral("...");
    m_pending.clear();
    return _("These pictures could not be read from the database; their cards show a placeholder:")
        + QLatin1Char('\n') + lines.join(QLatin1Char('\n'));
}

void UnreadablePictures::clear()
{
    m_known.clear();
    m_pending.clear();
}
