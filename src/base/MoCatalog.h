#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>

// A GNU gettext message catalog (.mo) read into memory. Both byte orders are read; the hash
// table is not used. Of a plural entry the key is its singular text and the translation its
// first form; entries with a context are left out (plain lookups never match them). The
// header (the entry with the empty key) gives the character set and is never returned as a
// translation. A file that is damaged in any way (wrong magic, truncated, a table or string
// outside the file, a missing string terminator) gives no catalog at all.
class MoCatalog
{
public:
    static constexpr qint64 kMaxFileSize = 64 * 1024 * 1024;

    MoCatalog() = default;

    static MoCatalog fromFile(const QString& path);
    static MoCatalog fromData(const QByteArray& data);

    bool isValid() const { return m_valid; }
    int size() const { return static_cast<int>(m_entries.size()); }
    // The catalog's character set as its header names it ("UTF-8" when not named).
    QString charset() const { return m_charset; }
    QString header() const { return m_header; }

    // The translation of `text`, or a null text when the catalog has none (also for an
    // empty text and for an entry whose translation is empty).
    QString lookup(const QString& text) const;

private:
    bool m_valid = false;
    QString m_charset;
    QString m_header;
    QHash<QString, QString> m_entries;
};
