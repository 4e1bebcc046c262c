/*
 * Stores entered text as marked UTF-8 and leaves reading stored bytes, marked or not, to the
 * codec's decodeMarked.
 */
#include "sequence/StepDescription.h"

#include "firebird/TextCodec.h"

QByteArray StepDescription::encode(const QString& text)
{
    if (text.isEmpty())
        return {};
    return TextCodec::utf8Mark() + text.toUtf8();
}

QString StepDescription::decode(const QByteArray& stored, const TextCodec& codePage)
{
    return codePage.decodeMarked(stored);
}
