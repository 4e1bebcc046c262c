/*
 * Parses INI text into an ordered list of sections, each with an ordered list of entries. load()
 * checks the path and size, decode() turns the bytes into text, and fromText() builds the sections
 * line by line. Every lookup goes through findSection() and findEntry(), which trim the asked-for
 * name exactly as the parser trimmed the file's names and then compare without regard to case.
 */
#include "base/IniFile.h"

#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>

namespace {

// The one rule for names and values, in the file and in a lookup: ASCII blanks only. Other
// spaces (U+00A0, U+2003, ...) are part of a name, so a name listed by keys() is found again.
bool isBlank(QChar c)
{
    // '\r' counts as a blank, so a CRLF file loses the CR that split('\n') leaves at each line's
    // end; '\n' itself never reaches here.
    return c == u' ' || c == u'\t' || c == u'\v' || c == u'\f' || c == u'\r';
}

QString trimBlanks(QStringView text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && isBlank(text[begin]))
        ++begin;
    while (end > begin && isBlank(text[end - 1]))
        --end;
    // For example, " a b\t" gives "a b": inner blanks stay.
    return text.mid(begin, end - begin).toString();
}

QString stripQuotes(const QString& value)
{
    // At least two characters are needed, so a lone '"' is kept as it is. "x" in quotes gives x,
    // while a value opening with '"' and closing with '\'' keeps both quotes.
    if (value.size() >= 2) {
        const QChar first = value.front();
        if ((first == u'"' || first == u'\'') && value.back() == first)
            return value.mid(1, value.size() - 2);
    }
    return value;
}

} // namespace

QString IniFile::decode(const QByteArray& bytes)
{
    QByteArray data = bytes;
    // The byte-order mark is removed before the UTF-8 check, so it never appears in the first
    // section's name.
    if (data.startsWith("\xEF\xBB\xBF"))
        data.remove(0, 3);

    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8.decode(data);
    // hasError() is set by any invalid byte sequence in the whole buffer, so one bad byte sends
    // all of the text to windows-1252.
    if (!utf8.hasError())
        return text;

    QStringDecoder cp1252("windows-1252", QStringDecoder::Flag::Stateless);
    if (cp1252.isValid())
        return cp1252.decode(data);
    // Used only when the windows-1252 codec is not available; each byte becomes the code point of
    // the same value.
    return QString::fromLatin1(data);
}

IniFile IniFile::load(const QString& path)
{
    // Only regular files of a sensible size (not a pipe or a device that never ends).
    constexpr qint64 kMaxFileSize = 16 * 1024 * 1024;
    const QFileInfo info(path);
    if (path.isEmpty() || path.contains(QChar(0)) || !info.isFile() || info.size() > kMaxFileSize)
        return IniFile();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return IniFile();
    return fromText(decode(file.readAll()));
}

IniFile IniFile::fromText(const QString& text)
{
    IniFile ini;
    Section* current = nullptr;   // null: before the first section or in a repeated one
    // Lines of a repeated section are parsed into this local and dropped, so they never reach the
    // first section of that name.
    Section ignored;

    const QStringList lines = text.split(u'\n');
    for (const QString& rawLine : lines) {
        const QString line = trimBlanks(rawLine);
        if (line.isEmpty() || line.startsWith(u';'))
            continue;

        if (line.startsWith(u'[')) {
            // The last ']' ends the name, so "[a]b]" names "a]b". Without any ']', the name runs
            // to the line's end.
            qsizetype close = line.lastIndexOf(u']');
            if (close < 0)
                close = line.size();
            // For "[x]", close is 2, and mid(1, 1) gives "x".
            const QString name = trimBlanks(QStringView(line).mid(1, close - 1));
            if (ini.findSection(name)) {
                current = &ignored;
            } else {
                ini.m_sections.append(Section{name, {}});
                current = &ini.m_sections.last();
            }
            continue;
        }
        if (!current)
            continue;

        Entry entry;
        // The first '=' splits the line: "a=b=c" gives key "a" and value "b=c".
        const qsizetype eq = line.indexOf(u'=');
        if (eq < 0) {
            entry.key = line;
        } else {
            entry.key = trimBlanks(QStringView(line).left(eq));
            entry.value = stripQuotes(trimBlanks(QStringView(line).mid(eq + 1)));
            entry.hasValue = true;
        }

        // A linear case-insensitive search: "Key" after "KEY" in one section is dropped.
        bool known = false;
        for (const Entry& e : current->entries) {
            if (e.key.compare(entry.key, Qt::CaseInsensitive) == 0) {
                known = true;
                break;
            }
        }
        if (!known)
            current->entries.append(entry);
    }
    return ini;
}

const IniFile::Section* IniFile::findSection(const QString& section) const
{
    const QString name = trimBlanks(section);
    for (const Section& s : m_sections) {
        if (s.name.compare(name, Qt::CaseInsensitive) == 0)
            return &s;
    }
    return nullptr;
}

const IniFile::Entry* IniFile::findEntry(const QString& section, const QString& key) const
{
    const Section* s = findSection(section);
    if (!s)
        return nullptr;
    // The key is trimmed like the section name, so " Key " finds "Key".
    const QString name = trimBlanks(key);
    for (const Entry& e : s->entries) {
        if (e.key.compare(name, Qt::CaseInsensitive) == 0)
            return &e;
    }
    return nullptr;
}

bool IniFile::hasSection(const QString& section) const
{
    return findSection(section) != nullptr;
}

QStringList IniFile::sections() const
{
    QStringList names;
    for (const Section& s : m_sections)
        names.append(s.name);
    return names;
}

QStringList IniFile::keys(const QString& section) const
{
    QStringList names;
    if (const Section* s = findSection(section)) {
        for (const Entry& e : s->entries)
            names.append(e.key);
    }
    return names;
}

bool IniFile::hasKey(const QString& section, const QString& key) const
{
    return findEntry(section, key) != nullptr;
}

QString IniFile::value(const QString& section, const QString& key, const QString& defaultValue) const
{
    const Entry* e = findEntry(section, key);
    if (!e || !e->hasValue)
        return defaultValue;
    return e->value;
}
