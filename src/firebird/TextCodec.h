#pragma once

#include <QByteArray>
#include <QString>

// The 8-bit code page of the station database's text columns (windows-1252 unless
// configured otherwise).
class TextCodec
{
public:
    explicit TextCodec(const QString& codePage = QStringLiteral("windows-1252")); // throws FbError if unknown
    QString decode(const QByteArray& bytes) const;
    // The same for `size` bytes at `data` (a column's characters in a row message): plain
    // ASCII is decoded straight from there, without a copy of the bytes.
    QString decode(const char* data, qsizetype size) const;
    QByteArray encode(const QString& text) const; // characters outside the page become '?'
    // Stored text that may begin with the UTF-8 mark EF BB BF: with it, the UTF-8 text after
    // exactly that one mark (a U+FEFF of the text itself stays); without it, text in this
    // code page. The one reader of the mark for texts of the station database.
    QString decodeMarked(const QByteArray& bytes) const;
    static const QByteArray& utf8Mark();
    const QString& codePage() const { return m_codePage; }

private:
    QString m_codePage;
    // Bytes 0x00..0x7F mean the ASCII characters in this page: text of such bytes only is
    // decoded without asking the converter (the common case, and a large part of the cost).
    bool m_asciiCompatible = false;
};
