#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// A small reader of gettext .po/.pot files for tests: entries with msgctxt, msgid,
// msgid_plural, msgstr (or msgstr[0]) and whether they are marked fuzzy. C escapes in the
// quoted strings are resolved and continued strings joined.
struct PoEntry
{
    QString context;
    QString msgid;
    QString msgidPlural;
    QStringList msgstr;
    bool fuzzy = false;
    bool hasContext = false;
};

struct PoFile
{
    QList<PoEntry> entries;
    QString error;   // empty when read well

    static PoFile read(const QString& path);
    static PoFile parse(const QString& text);
};

// Resolves the C escapes of one quoted .po string body (without the quotes).
QString unescapePoString(const QString& body, bool* ok = nullptr);

// Runs MSGFMT on `poText` (written to `dir`/name.po) and returns the path of the .mo, or an
// empty text with `*error` set. `extraArguments` are passed before the input file.
QString compilePo(const QString& dir, const QString& name, const QByteArray& poText,
                  const QStringList& extraArguments = {}, QString* error = nullptr);
