#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// A read-only INI file with the rules of the Windows profile functions:
// - section and key names are matched without regard to letter case;
// - of two sections with the same name only the first is seen; of two keys that differ only
//   in letter case within one section the first counts;
// - names and values are trimmed of ASCII blanks (space, tab, CR, VT, FF), in the file and in
//   a lookup alike; other Unicode spaces belong to the name; a value enclosed in matching double or single
//   quotes loses them; backslashes are plain characters;
// - lines starting with ';' are comments; lines before the first section are ignored; a line
//   without '=' names a key without value (listed by keys(), value() gives the default);
// - the text is read as UTF-8 when it is valid UTF-8, otherwise as windows-1252;
// - a missing or unreadable file (or a directory, or a file over 16 MiB) reads as empty.
class IniFile
{
public:
    IniFile() = default;

    static IniFile load(const QString& path);
    static IniFile fromText(const QString& text);
    // Decodes file bytes by the rule above (a UTF-8 byte-order mark is dropped).
    static QString decode(const QByteArray& bytes);

    bool hasSection(const QString& section) const;
    // Section names in file order (duplicates left out).
    QStringList sections() const;
    // Key names of a section in file order, first spelling of each key.
    QStringList keys(const QString& section) const;
    bool hasKey(const QString& section, const QString& key) const;
    QString value(const QString& section, const QString& key,
                  const QString& defaultValue = QString()) const;

private:
    struct Entry
    {
        QString key;
        QString value;
        bool hasValue = false;
    };
    struct Section
    {
        QString name;
        QList<Entry> entries;
    };

    const Section* findSection(const QString& section) const;
    const Entry* findEntry(const QString& section, const QString& key) const;

    QList<Section> m_sections;
};
