/*
 * Checks typed text against a column width and the station's code page, and measures step
 * descriptions as UTF-8 bytes after the 3 bytes of the UTF-8 mark.
 */
#include "station/TextEntry.h"

#include "base/Translation.h"
#include "firebird/TextCodec.h"

#include <QList>

namespace TextEntry {

namespace {

QString named(const QString& fieldName, const QString& problem)
{
    if (problem.isEmpty() || fieldName.isEmpty())
        return problem;
    return fieldName + QStringLiteral(": ") + problem;
}

} // namespace

QString missingCharacter(const QString& text, const TextCodec& codec)
{
    // One character (code point) at a time, so that the first one lacking is named.
    for (int at = 0; at < text.size();) {
        // A surrogate pair is taken whole, so a character outside the BMP is tested and named as
        // one.
        const int length = text.at(at).isHighSurrogate() && at + 1 < text.size() ? 2 : 1;
        const QString one = text.mid(at, length);
        // A character the page lacks does not survive the encode-decode round trip.
        if (codec.decode(codec.encode(one)) != one)
            return one;
        at += length;
    }
    return QString();
}

QString problem(const QString& text, int maxLength, const TextCodec* codec, const QString& fieldName)
{
    // With a codec the width is measured in encoded bytes, otherwise in UTF-16 units.
    const int length = int(codec ? codec->encode(text).size() : text.size());
    if (length > maxLength)
        return named(fieldName, _("The text is too long: at most %1 characters fit, %2 were entered.")
                                    .arg(maxLength)
                                    .arg(length));
    if (codec) {
        const QString missing = missingCharacter(text, *codec);
        if (!missing.isEmpty())
            return named(fieldName, _("The character \"%1\" (U+%2) cannot be stored: the station's code page %3 "
                                      "lacks it.")
                                        .arg(missing)
                                        .arg(QString::number(missing.toUcs4().value(0), 16).toUpper().rightJustified(4, QLatin1Char('0')))
                                        .arg(codec->codePage()));
    }
    return QString();
}

int descriptionRoom(const QString& text)
{
    if (text.isEmpty())
        return descriptionLength - 3;
    // Three bytes are reserved for the mark: "abc" leaves 255 - 3 - 3 = 249; an empty text leaves
    // 252.
    return descriptionLength - 3 - int(text.toUtf8().size());
}

QString descriptionProblem(const QString& text)
{
    const int room = descriptionRoom(text);
    if (room >= 0)
        return QString();
    return _("The description is too long: it holds %1 bytes, this text needs %2 (a letter beyond ASCII takes "
             "two or more).")
        .arg(descriptionLength - 3)
        .arg(descriptionLength - 3 - room);
}

} // namespace TextEntry
