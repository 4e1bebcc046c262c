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
    QByteArray encode(const QString& text) const; // characters outside the page become '?'
    const QString& codePage() const { return m_codePage; }

private:
    QString m_codePage;
    // Bytes 0x00..0x7F mean the ASCII characters in this page: text of such bytes only is
    // decoded without asking the converter (the common case, and a large part of the cost).
    bool m_asciiCompatible = false;
};
