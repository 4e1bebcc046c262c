// Filling the Tools tab: every tool list shows what it showed when each type read its own
// rows, and the whole tab is read in a handful of statements, however many types there are.
#include "ToolsWindowFixture.h"

#include "firebird/FbStatementCount.h"

namespace {

// Every tool list as shown: its column captions, then each row's cell texts.
QStringList shownLists(ToolTypeList& list)
{
    QStringList lines;
    for (int i = 0; i < list.count(); ++i) {
        ToolTypeRow* row = list.row(i);
        QAbstractItemModel* model = row->model();
        QStringList captions;
        for (int c = 0; c < model->columnCount(); ++c)
            captions << model->headerData(c, Qt::Horizontal).toString();
        lines << QStringLiteral("type %1: %2").arg(row->typeId()).arg(captions.join(u'|'));
        for (int r = 0; r < model->rowCount(); ++r) {
            QStringList cells;
            for (int c = 0; c < model->columnCount(); ++c)
                cells << model->index(r, c).data().toString();
            lines << cells.join(u'|');
        }
    }
    return lines;
}

} // namespace

class ToolsWindowFillTest : public ToolsWindowTest
{
protected:
    // The lists as each type's own reading shows them (the way a single type is expanded).
    QStringList shownReadingEachType()
    {
        types()->reload();
        for (int i = 0; i < types()->count(); ++i)
            types()->expand(i);
        return shownLists(*types());
    }

    // Twelve more types with tools, parameters of every kind (equal SEQ, subsets, a
    // parameter without values, values that do not fit) and their values.
    void addGeneratedTypes()
    {
        for (int t = 0; t < 12; ++t) {
            const int type = 100 + t;
            exec(QStringLiteral("insert into TT_TOOLTYPE (FID, NAME, DESCRIPTION, SCRIPT) values (%1, 'Typ %1', 'gen', "
                                "'Type=MANUAL')")
                     .arg(type));
            for (int k = 1; k <= 3; ++k)
                exec(QStringLiteral("insert into TOOL (TOOL, TYP, NAME, SHORT, PRG) values (%1, %2, 'W %1', 'W %1', 0)")
                         .arg(200 + t * 3 + k)
                         .arg(type));
            for (int p = 1; p <= 6; ++p) {
                const int fid = 1000 + t * 10 + p;
                exec(QStringLiteral("insert into TT_PARAMS (FID, TOOLTYPE_ID, PARAMTYPE, NAME, DESCRIPTION, SEQ, STRLEN, "
                                    "SUBSET) values (%1, %2, '%3', 'P%4', %5, %6, 10, '%7')")
                         .arg(fid)
                         .arg(type)
                         .arg(p % 3 == 0 ? QStringLiteral("Integer") : QStringLiteral("String"))
                         .arg(p)
                         .arg(p == 2 ? QStringLiteral("null") : QStringLiteral("'Parameter %1'").arg(p))
                         .arg(p <= 2 ? 1 : 7 - p) // SEQ 1, 1, 4, 3, 2, 1: equal ones too
                         .arg(p % 2));
                if (p == 5)
                    continue; // no values
                for (int k = 1; k <= 3; ++k)
                    exec(QStringLiteral("insert into TT_VALUES (PARAMID, TOOL_ID, VAL) values (%1, %2, '%3')")
                             .arg(fid)
                             .arg(200 + t * 3 + k)
                             .arg(p == 6 && k == 2 ? QStringLiteral("kein") : QString::number(p * 10 + k)));
            }
        }
    }
};

TEST_F(ToolsWindowFillTest, DemoStationListsAreThoseOfEachTypesOwnReading)
{
    showToolsTab();
    reinit();
    const QStringList filled = shownLists(*types());
    ASSERT_GT(filled.size(), 8);
    EXPECT_EQ(filled, shownReadingEachType());
}

TEST_F(ToolsWindowFillTest, ManyTypesAreFilledInAHandfulOfStatements)
{
    addGeneratedTypes();
    showToolsTab();
    db().qryTool().reopen();
    db().qryToolType().reopen();
    prompt.clear();
    const quint64 before = fbStatementExecutions();
    tools->InitToolsWindow();
    const quint64 statements = fbStatementExecutions() - before;
    const QStringList filled = shownLists(*types());
    // The "kein" in an Integer column is reported, as when each type read its own rows.
    const QStringList shownWhenFilled = prompt.texts();
    prompt.clear();

    EXPECT_EQ(filled, shownReadingEachType());
    EXPECT_EQ(prompt.texts(), shownWhenFilled);
    EXPECT_FALSE(shownWhenFilled.isEmpty());
    // 21 types: two statements each before; now the definitions and values of all at once.
    EXPECT_LE(statements, 8u) << statements;
}
