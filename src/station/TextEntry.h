#pragma once

#include <QByteArray>
#include <QString>

class TextCodec;

// The one rule for texts a person types into a cell that is stored in a text column of
// the station database: the text must fit its column, and every character must exist in
// the station's code page (one the page lacks would reach the database as "?").
namespace TextEntry {

// Widths of the job's text columns.
constexpr int boltNameLength = 32;      // BOLT.NAME
constexpr int operationNameLength = 32; // AKTION_01.NAME
constexpr int actionNameLength = 32;    // AKTION.NAME: bolt name, blank, stage name
constexpr int propertyValueLength = 256; // VAL of TT_JOB_PARAMS, TT_TASK_PARAMS, TT_ACTION_PARAMS
constexpr int descriptionLength = 255;  // AKTION.DESC, bytes: the UTF-8 mark and the text in UTF-8

// The first character of `text` that `codec`'s code page lacks; empty when there is none.
QString missingCharacter(const QString& text, const TextCodec& codec);

// Why `text` cannot be stored in a column of `maxLength` characters of the code page, or an
// empty text when it can. With a field name the message begins with it.
QString problem(const QString& text, int maxLength, const TextCodec* codec, const QString& fieldName = QString());

// The room a step description leaves in its column: bytes left after the mark and the
// text's UTF-8 (negative when the text is too long).
int descriptionRoom(const QString& text);
// Why a step description cannot be stored, or an empty text.
QString descriptionProblem(const QString& text);

} // namespace TextEntry
