#include "sequence/StepDescription.h"

#include "firebird/TextCodec.h"

namespace {
const QByteArray byteOrderMark("\xEF\xBB\xBF", 3);
}

QByteArray StepDescription::encode(const QString& text)
{
    if (text.isEmpty())
        return {};
    return byteOrderMark + text.toUtf8();
}

QString StepDescription::decode(const QByteArray& stored, const TextCodec& codePage)
{
    if (stored.startsWith(byteOrderMark))
        return QString::fromUtf8(stored.mid(byteOrderMark.size()));
    return codePage.decode(stored);
}
