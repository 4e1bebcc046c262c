#pragma once

#include <QByteArray>
#include <QString>

class TextCodec;

// The description of a step as stored (AKTION.DESC): a text entered here is kept as
// UTF-8 behind the byte-order mark EF BB BF; an empty text stays empty. Stored bytes
// without the mark are older 8-bit text in the station's code page.
namespace StepDescription {
QByteArray encode(const QString& text);
QString decode(const QByteArray& stored, const TextCodec& codePage);
} // namespace StepDescription
