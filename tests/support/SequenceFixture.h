#pragma once

#include "SequenceHostDouble.h"
#include "sequence/tStaffel.h"
#include "sequence/tTighteningFrame.h"

#include <QStringList>
#include <gtest/gtest.h>

#include <ostream>
#include <string>

// Readable texts in the messages of failed checks.
inline void PrintTo(const QString& text, std::ostream* os)
{
    *os << '"' << text.toStdString() << '"';
}

// A table case's name as a test name: letters and digits, the rest joined by '_'.
inline std::string caseName(const char* text)
{
    std::string name;
    for (const char* c = text; *c; ++c) {
        const bool plain = (*c >= 'a' && *c <= 'z') || (*c >= 'A' && *c <= 'Z') || (*c >= '0' && *c <= '9');
        if (plain)
            name += *c;
        else if (!name.empty() && name.back() != '_')
            name += '_';
    }
    while (!name.empty() && name.back() == '_')
        name.pop_back();
    return name;
}

// Step rows written as short tokens: step number, bolt letter, stage letter ("3Bp" = step 3,
// bolt B, pre-torque; f final, c check torque). Bolt A is id 101, B 102 and so on; the test
// editor gives every bolt A..H a record named S<letter> with the number of its letter
// (A 1, B 2, ...).
struct SequenceRows
{
    static int boltId(QChar letter) { return 100 + (letter.unicode() - 'A' + 1); }
    static QChar boltLetter(int id) { return QChar(u'A' + (id - 101)); }
    static int stageOf(QChar letter) { return letter == u'p' ? -1 : letter == u'c' ? 1 : letter == u'f' ? 0 : 9; }
    static QChar stageLetter(int stage) { return stage == -1 ? u'p' : stage == 1 ? u'c' : stage == 0 ? u'f' : u'?'; }

    static void addBolts(SequenceHostDouble& host)
    {
        for (char c = 'A'; c <= 'H'; ++c)
            host.addBolt(boltId(QChar(c)), c - 'A' + 1, QStringLiteral("S") + QChar(c));
    }

    // Appends the rows as a loaded job does.
    static void load(tStaffel& column, const char* rows)
    {
        for (const QString& token : QString::fromLatin1(rows).split(u' ', Qt::SkipEmptyParts)) {
            const int letter = int(token.size()) - 2;
            column.append(token.left(letter).toInt(), 0, boltId(token.at(letter)), 0, stageOf(token.at(letter + 1)), {});
        }
    }

    static QString token(const SequenceStep& row)
    {
        return QString::number(row.step) + boltLetter(row.bolt) + stageLetter(row.stage);
    }
    // Rows in record order.
    static QString records(const tStaffel& column)
    {
        QStringList tokens;
        for (const SequenceStep& row : column.records())
            tokens.append(token(row));
        return tokens.join(u' ');
    }
    // Rows as displayed, top to bottom.
    static QString shown(const tStaffel& column)
    {
        QStringList tokens;
        for (int p = 0; p < column.rowCount(); ++p)
            tokens.append(token(column.record(column.recordAt(p))));
        return tokens.join(u' ');
    }
};

// A sequence frame on a test editor.
class SequenceTest : public ::testing::Test, protected SequenceRows
{
protected:
    SequenceTest() { addBolts(host); }

    // Loads the left column as the editor does: the rows, then the height.
    void loadLeft(const char* rows)
    {
        load(frame.left(), rows);
        frame.setHeight(tTighteningFrame::heightFor(frame.left().recordCount()));
    }
    // The parallel column with rows of its own.
    tStaffel& parallel(const char* rows)
    {
        frame.createalternativeTool1Click();
        tStaffel& right = *frame.sequence(1);
        right.clear();
        load(right, rows);
        return right;
    }

    SequenceHostDouble host;
    tTighteningFrame frame{host};
};
