/*
 * Reads gettext catalogs for tests and compiles them with msgfmt. parse walks the text line by
 * line and skips comments, noting only a fuzzy flag. It takes each line's quoted body, resolves
 * the escapes with unescapePoString and adds the result to whichever string the last keyword
 * chose. An entry closes when the next msgctxt or msgid starts one, or at the end. The first bad
 * line stops parsing, with its reason in error and the entries gathered so far kept.
 */
#include "PoFile.h"

#include <QFile>
#include <QProcess>

#include <cctype>

// ok starts true and can only turn false. Output continues past most bad escapes, so callers must
// check ok to know the result is exact.
QString unescapePoString(const QString& body, bool* ok)
{
    if (ok)
        *ok = true;
    QString out;
    for (qsizetype i = 0; i < body.size(); ++i) {
        const QChar c = body[i];
        if (c != u'\\') {
            out.append(c);
            continue;
        }
        // A backslash at the very end is dropped and sets ok to false.
        if (++i >= body.size()) {
            if (ok)
                *ok = false;
            break;
        }
        const QChar e = body[i];
        switch (e.unicode()) {
        case 'n': out.append(u'\n'); break;
        case 't': out.append(u'\t'); break;
        case 'r': out.append(u'\r'); break;
        case 'a': out.append(u'\a'); break;
        case 'b': out.append(u'\b'); break;
        case 'f': out.append(u'\f'); break;
        case 'v': out.append(u'\v'); break;
        case '\\': out.append(u'\\'); break;
        case '"': out.append(u'"'); break;
        case '\'': out.append(u'\''); break;
        case '?': out.append(u'?'); break;
        case 'x': {
            int value = 0;
            int digits = 0;
            // Takes every hex digit that follows: \x41 gives 'A', while \x with no digit gives
            // U+0000 and sets ok to false.
            while (i + 1 < body.size() && isxdigit(body[i + 1].toLatin1())) {
                value = value * 16 + QString(body[i + 1]).toInt(nullptr, 16);
                ++i;
                ++digits;
            }
            if (digits == 0 && ok)
                *ok = false;
            out.append(QChar(value));
            break;
        }
        default:
            // Octal takes at most three digits: \101 gives 'A' and \0 gives U+0000.
            if (e >= u'0' && e <= u'7') {
                int value = e.unicode() - '0';
                for (int n = 0; n < 2 && i + 1 < body.size() && body[i + 1] >= u'0' && body[i + 1] <= u'7'; ++n)
                    value = value * 8 + (body[++i].unicode() - '0');
                out.append(QChar(value));
            } else {
                if (ok)
                    *ok = false;
                out.append(e);
            }
        }
    }
    return out;
}

namespace {

// The body of a line `keyword "..."` or `"..."`: what lies between the first and last quote.
bool quotedBody(const QString& line, QString* body)
{
    const qsizetype first = line.indexOf(u'"');
    // Using the last quote keeps escaped inner quotes inside the body.
    const qsizetype last = line.lastIndexOf(u'"');
    if (first < 0 || last <= first)
        return false;
    *body = line.mid(first + 1, last - first - 1);
    return true;
}

} // namespace

PoFile PoFile::parse(const QString& text)
{
    PoFile po;
    PoEntry entry;
    bool fuzzyPending = false;
    bool inEntry = false;
    bool haveMsgid = false;
    QString* target = nullptr;
    int lineNo = 0;

    // Appends only an entry that was started, then resets the entry and target, so a continuation
    // line can no longer reach the stored entry.
    auto finish = [&]() {
        if (inEntry)
            po.entries.append(entry);
        entry = PoEntry();
        inEntry = false;
        target = nullptr;
    };

    for (const QString& raw : text.split(u'\n')) {
        ++lineNo;
        const QString line = raw.trimmed();
        if (line.isEmpty()) {
            continue;
        }
        // A #, line containing fuzzy marks the next entry that starts, not the current one.
        if (line.startsWith(u'#')) {
            if (line.startsWith(QLatin1String("#,")) && line.contains(QLatin1String("fuzzy")))
                fuzzyPending = true;
            continue;
        }
        QString body;
        if (!quotedBody(line, &body)) {
            po.error = QStringLiteral("line %1: no quoted string").arg(lineNo);
            return po;
        }
        bool ok = true;
        const QString value = unescapePoString(body, &ok);
        if (!ok) {
            po.error = QStringLiteral("line %1: bad escape").arg(lineNo);
            return po;
        }
        // A continuation line appends to whichever string the previous keyword chose.
        if (line.startsWith(u'"')) {
            if (!target) {
                po.error = QStringLiteral("line %1: continuation without keyword").arg(lineNo);
                return po;
            }
            target->append(value);
            continue;
        }
        const QString keyword = line.left(line.indexOf(u'"')).trimmed();
        if (keyword == u"msgctxt") {
            finish();
            inEntry = true;
            haveMsgid = false;
            entry.hasContext = true;
            entry.fuzzy = fuzzyPending;
            fuzzyPending = false;
            entry.context = value;
            target = &entry.context;
        } else if (keyword == u"msgid") {
            // A msgid straight after msgctxt belongs to that entry; any other msgid closes the
            // current entry and starts a new one.
            const bool afterContext = inEntry && entry.hasContext && !haveMsgid;
            if (!afterContext) {
                finish();
                inEntry = true;
                entry.fuzzy = fuzzyPending;
                fuzzyPending = false;
            }
            haveMsgid = true;
            entry.msgid = value;
            target = &entry.msgid;
        } else if (keyword == u"msgid_plural") {
            entry.msgidPlural = value;
            target = &entry.msgidPlural;
        } else if (keyword == u"msgstr" || keyword.startsWith(QLatin1String("msgstr["))) {
            entry.msgstr.append(value);
            target = &entry.msgstr.last();
        } else {
            po.error = QStringLiteral("line %1: unknown keyword %2").arg(lineNo).arg(keyword);
            return po;
        }
    }
    finish();
    return po;
}

PoFile PoFile::read(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        PoFile po;
        po.error = QStringLiteral("cannot read ") + path;
        return po;
    }
    // The file's bytes are taken as UTF-8.
    return parse(QString::fromUtf8(file.readAll()));
}

QString compilePo(const QString& dir, const QString& name, const QByteArray& poText,
                  const QStringList& extraArguments, QString* error)
{
    // The .po and .mo share dir and name: for dir /tmp/x and name de, msgfmt writes /tmp/x/de.mo.
    const QString poPath = dir + u'/' + name + QStringLiteral(".po");
    const QString moPath = dir + u'/' + name + QStringLiteral(".mo");
    QFile po(poPath);
    if (!po.open(QIODevice::WriteOnly) || po.write(poText) != poText.size()) {
        if (error)
            *error = QStringLiteral("cannot write ") + poPath;
        return QString();
    }
    po.close();

    QProcess msgfmt;
    // --check-format makes msgfmt reject translations whose format directives disagree with the
    // msgid.
    msgfmt.start(QStringLiteral(MSGFMT),
                 QStringList{QStringLiteral("--check-format"), QStringLiteral("-o"), moPath} + extraArguments
                     + QStringList{poPath});
    // A timeout, a crash or a non-zero exit each give an empty path, with msgfmt's standard error
    // as the reason.
    if (!msgfmt.waitForFinished(30000) || msgfmt.exitStatus() != QProcess::NormalExit || msgfmt.exitCode() != 0) {
        if (error)
            *error = QStringLiteral("msgfmt failed: ") + QString::fromLocal8Bit(msgfmt.readAllStandardError());
        return QString();
    }
    return moPath;
}
