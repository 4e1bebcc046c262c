#include "script/ScriptSplitter.h"

#include <QRegularExpression>
#include <QStringList>
#include <gtest/gtest.h>

#include <random>

// Scripts built at random from pieces whose statements are known: strings, quoted names,
// q-strings and comments that hold terminators, terminator changes written in every way
// isql accepts, and then damaged the way people damage scripts (a forgotten terminator, a
// word too many after SET TERM). Whatever the script, no statement text may be lost
// between statements: each statement of the script comes out exactly once, or the split
// stops with an error at or before it.
namespace {

class ScriptGenerator
{
public:
    explicit ScriptGenerator(unsigned seed) : m_rng(seed) { }

    struct Script
    {
        QString text;
        QStringList statements; // what a correct split yields when nothing is damaged
        QStringList markers;    // one word of each statement, unique in the script
        QList<int> markerLines; // the line where each statement starts
        bool damaged = false;
    };

    Script make()
    {
        Script s;
        m_terminator = QStringLiteral(";");
        m_script = &s;
        const int pieces = 1 + pick(12);
        for (int i = 0; i < pieces; ++i) {
            if (pick(4) == 0)
                setTerm();
            else
                statement();
        }
        return s;
    }

private:
    int pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(m_rng); }
    bool chance(int percent) { return pick(100) < percent; }
    template <typename T, size_t N>
    const T& oneOf(const T (&items)[N]) { return items[pick(int(N))]; }

    int line() const { return int(m_script->text.count(u'\n')) + 1; }

    // Characters that end statements or start comments and strings elsewhere; inside a
    // string, a quoted name or a comment they are plain text.
    QString tricky(int length)
    {
        static const char16_t chars[] = u";^!#@&-/* \tset term";
        QString out;
        for (int i = 0; i < length; ++i)
            out += QChar(chars[pick(int(std::size(chars)) - 1)]);
        return out;
    }

    QString blanks()
    {
        static const char* const choices[] = {" ", "  ", "\t", "\n", "\r\n", " \n\t "};
        return QString::fromLatin1(oneOf(choices));
    }

    // Blanks and comments between statements (never part of a statement's text).
    QString gap()
    {
        QString out = blanks();
        if (chance(30)) {
            QString comment = tricky(pick(8));
            comment.replace(QStringLiteral("*/"), QStringLiteral("* /"));
            out += QStringLiteral("/*") + comment + QStringLiteral("*/") + blanks();
        }
        if (chance(20)) {
            QString comment = tricky(pick(8));
            out += QStringLiteral("--") + comment + QStringLiteral("\n");
        }
        return out;
    }

    // One part of a statement that may hold terminator characters without ending it.
    QString fragment()
    {
        switch (pick(6)) {
        case 0: {
            QString text = tricky(pick(6));
            text.replace(QLatin1Char('\''), QStringLiteral("''"));
            return u'\'' + text + (chance(30) ? QStringLiteral("''") : QString()) + u'\'';
        }
        case 1:
            return u'"' + tricky(1 + pick(5)) + u'"';
        case 2: {
            QString text = tricky(pick(6));
            text.replace(QStringLiteral("*/"), QStringLiteral("* /"));
            return QStringLiteral("/*") + text + QStringLiteral("*/");
        }
        case 3:
            return QStringLiteral("--") + tricky(pick(6)) + QStringLiteral("\n");
        case 4:
            return QStringLiteral("q'{") + tricky(pick(6)).remove(u'}') + QStringLiteral("}'");
        default:
            return QStringLiteral("A%1").arg(pick(100));
        }
    }

    void statement()
    {
        static const char* const verbs[] = {"select", "insert into T", "update T set", "execute procedure P",
                                            "delete from"};
        m_script->text += gap();
        const QString marker = QStringLiteral("w%1").arg(m_script->markers.size());
        QString text = QString::fromLatin1(oneOf(verbs)) + u' ' + marker;
        const int fragments = pick(5);
        for (int i = 0; i < fragments; ++i)
            text += blanks() + fragment();
        text += blanks() + QStringLiteral("end"); // ends in a word: the statement's last character
        m_script->markerLines << line();
        m_script->text += text;
        m_script->statements << text;
        m_script->markers << marker;
        separator();
    }

    void separator()
    {
        if (chance(4)) {
            // A forgotten terminator: the next statement runs into this one.
            m_script->damaged = true;
            m_script->text += blanks();
            return;
        }
        m_script->text += (chance(40) ? blanks() : QString()) + m_terminator;
    }

    void setTerm()
    {
        static const char* const terminators[] = {"^", "!!", "#", "@@", "&", ";"};
        static const char* const setWords[] = {"SET TERM", "set term", "Set Term", "SET TERMINATOR",
                                               "SET /* c; */ TERM", "set\tterm", "SET\nTERM"};
        QString next;
        do
            next = QString::fromLatin1(oneOf(terminators));
        while (next == m_terminator);
        m_script->text += gap() + QString::fromLatin1(oneOf(setWords));
        m_script->text += chance(20) ? QStringLiteral(" /* ^ ; */ ") : blanks();
        m_script->text += next;
        if (chance(5)) {
            // A word too many after the new terminator.
            m_script->damaged = true;
            m_script->text += QStringLiteral(" x");
        }
        if (chance(15))
            m_script->text += QStringLiteral(" /* x */");
        if (chance(6)) {
            // The SET TERM command's own terminator forgotten.
            m_script->damaged = true;
            m_script->text += blanks();
        } else {
            m_script->text += (chance(50) ? QStringLiteral(" ") : QString()) + m_terminator;
        }
        m_terminator = next;
    }

    std::mt19937 m_rng;
    QString m_terminator;
    Script* m_script = nullptr;
};

// How many statements of the split contain `marker` as a word.
int occurrences(const ScriptSplitResult& result, const QString& marker)
{
    const QRegularExpression word(QStringLiteral("\\b%1\\b").arg(marker));
    int n = 0;
    for (const ScriptStatement& st : result.statements)
        n += int(st.text.count(word));
    return n;
}

TEST(ScriptSplitterProperty, NoStatementTextIsLostBetweenStatements)
{
    int damaged = 0;
    int failed = 0;
    for (unsigned seed = 1; seed <= 4000; ++seed) {
        ScriptGenerator generator(seed);
        const ScriptGenerator::Script script = generator.make();
        const ScriptSplitResult result = ScriptSplitter::split(script.text);
        const std::string context = "seed " + std::to_string(seed) + ", script:\n" + script.text.toStdString()
            + "\nerror: " + result.errorText.toStdString() + " at line " + std::to_string(result.errorLine);
        damaged += script.damaged ? 1 : 0;
        failed += result.hasError() ? 1 : 0;

        if (!script.damaged) {
            ASSERT_FALSE(result.hasError()) << context;
            QStringList texts;
            for (const ScriptStatement& st : result.statements)
                texts << st.text;
            ASSERT_EQ(texts, script.statements) << context;
        }
        for (int i = 0; i < script.markers.size(); ++i) {
            const int found = occurrences(result, script.markers[i]);
            ASSERT_LE(found, 1) << script.markers[i].toStdString() << " twice; " << context;
            if (found == 0) {
                // Only a reported error may keep a statement from running, and only one
                // that starts where the error is or after it.
                ASSERT_TRUE(result.hasError()) << script.markers[i].toStdString() << " lost; " << context;
                ASSERT_LE(result.errorLine, script.markerLines[i]) << script.markers[i].toStdString() << "; " << context;
            }
        }
        // Every statement is the script's own text at the place it names.
        for (const ScriptStatement& st : result.statements)
            ASSERT_EQ(script.text.mid(st.offset, st.text.size()), st.text) << context;
    }
    // The generator damages enough scripts for the property to mean something.
    EXPECT_GT(damaged, 200);
    EXPECT_GT(failed, 100);
}

TEST(ScriptSplitterProperty, RandomTextNeverLeavesTheScript)
{
    // Text of the characters that matter to the splitter, in any order: whatever comes
    // out is the script's own text at the place it names, and a split without an error
    // drops nothing but blanks, comments and terminators.
    static const char16_t chars[] = u";^!'\"-/*\n q{}setrmSETRM";
    std::mt19937 rng(7);
    for (int round = 0; round < 20000; ++round) {
        QString text;
        const int length = std::uniform_int_distribution<int>(0, 40)(rng);
        for (int i = 0; i < length; ++i)
            text += QChar(chars[std::uniform_int_distribution<int>(0, int(std::size(chars)) - 2)(rng)]);
        const ScriptSplitResult result = ScriptSplitter::split(text);
        for (const ScriptStatement& st : result.statements) {
            ASSERT_EQ(text.mid(st.offset, st.text.size()), st.text) << text.toStdString();
            ASSERT_FALSE(st.text.isEmpty()) << text.toStdString();
        }
    }
}

} // namespace
