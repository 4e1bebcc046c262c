// The Tools tab keeps what is stored under a tool's number and a tool type together: a
// renumbered tool takes its programs, values and operations along, a type with tools is
// not deleted, tools without a type are listed, stored values that do not fit their type
// are shown marked, and a tool list reads only its own type's values.
#include "ToolsWindowFixture.h"

#include "base/ui/Palette.h"
#include "firebird/RowSet.h"
#include "tools/ui/GwkProgramPanel.h"
#include "tools/ui/ToolsGrid.h"

#include <QComboBox>
#include <QImage>
#include <QMenu>
#include <QTabWidget>

class ToolsReferencesTest : public ToolsWindowTest
{
protected:
    // What is stored under a tool number, one line per table.
    QStringList storedUnder(int tool)
    {
        const QVariantList number{tool};
        return {sql(QStringLiteral("select TYP, NAME, SHORT from TOOL where TOOL = ?"), number).join(QLatin1Char(';')),
                sql(QStringLiteral("select PROGRAM, WKZGNR from GWK where TOOL = ? order by PROGRAM"), number)
                    .join(QLatin1Char(';')),
                sql(QStringLiteral("select PARAMID, VAL from TT_VALUES where TOOL_ID = ? order by PARAMID"), number)
                    .join(QLatin1Char(';')),
                sql(QStringLiteral("select VAR2, PROGRAM, SEQ from AKTION_02 where TOOL = ? order by VAR2, SEQ"), number)
                    .join(QLatin1Char(';'))};
    }

    // Chooses `channel` in the channel cell's drop-down of the tool, as a person does.
    void chooseChannel(int typeId, int tool, int channel)
    {
        ASSERT_TRUE(tools->FocusTool(tool));
        ToolListView* view = typeRow(typeId)->view();
        const QModelIndex cell = view->currentIndex().siblingAtColumn(
            typeRow(typeId)->model()->columnOfField(QStringLiteral("TOOL")));
        view->setCurrentIndex(cell);
        view->edit(cell);
        auto* combo = qobject_cast<QComboBox*>(view->indexWidget(cell)); // the editor just opened
        ASSERT_NE(combo, nullptr);
        const int at = combo->findText(QString::number(channel));
        ASSERT_GE(at, 0) << "channel " << channel << " is not offered";
        combo->setCurrentIndex(at);
        view->commitPendingEdit();
        settle();
    }

    QString cellText(int typeId, int tool, const QString& caption) const
    {
        ToolListModel* model = typeRow(typeId)->model();
        const int row = int(typeRow(typeId)->toolNumbers().indexOf(tool));
        for (int c = 0; c < model->columnCount(); ++c)
            if (model->headerData(c, Qt::Horizontal).toString() == caption)
                return model->index(row, c).data().toString();
        return QStringLiteral("<no column %1>").arg(caption);
    }

    QStringList captionsOf(int typeId) const
    {
        QStringList captions;
        ToolListModel* model = typeRow(typeId)->model();
        for (int c = 0; c < model->columnCount(); ++c)
            if (!typeRow(typeId)->view()->isColumnHidden(c))
                captions << model->headerData(c, Qt::Horizontal).toString();
        return captions;
    }
};

TEST_F(ToolsReferencesTest, ARenumberedToolTakesItsProgramsValuesAndOperationsAlong)
{
    showToolsTab();
    const QStringList tool1 = storedUnder(1);
    ASSERT_FALSE(tool1.at(1).isEmpty() || tool1.at(2).isEmpty() || tool1.at(3).isEmpty()) << tool1.join(QLatin1Char('\n')).toStdString();

    // A tool stored behind the window's back holds 12: choosing 12 is refused by the
    // database and nothing of tool 1 or tool 12 moves.
    exec(QStringLiteral("insert into TOOL (TOOL, TYP, NAME, SHORT) values (12, 3, 'Hidden', 'Hidden')"));
    exec(QStringLiteral("insert into TT_VALUES (PARAMID, TOOL_ID, VAL) values (9, 12, 'PM-12')"));
    const QStringList tool12 = storedUnder(12);
    chooseChannel(1, 1, 12);
    EXPECT_EQ(prompt.texts().size(), 1) << prompt.texts().join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(storedUnder(1), tool1);
    EXPECT_EQ(storedUnder(12), tool12);
    EXPECT_EQ(toolsOf(1).first(), QStringLiteral("1 GWK-1 Band 3"));
    prompt.clear();

    // Values left under a free number by a deleted tool are not taken over.
    exec(QStringLiteral("insert into TT_VALUES (PARAMID, TOOL_ID, VAL) values (3, 9, 'left over')"));
    chooseChannel(1, 1, 9);
    EXPECT_TRUE(prompt.texts().isEmpty()) << prompt.texts().join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(storedUnder(9), tool1);
    EXPECT_EQ(storedUnder(1), (QStringList{QString(), QString(), QString(), QString()}));
    EXPECT_TRUE(db().databaseModified());

    // The row, the programs and the overview show the tool under its new number.
    EXPECT_EQ(toolsOf(1).first(), QStringLiteral("9 GWK-1 Band 3"));
    EXPECT_EQ(cellText(1, 9, QStringLiteral("IP-Adresse")), QStringLiteral("192.168.30.11"));
    EXPECT_EQ(cellText(1, 9, QStringLiteral("Spindel")), QStringLiteral("1"));
    EXPECT_EQ(tools->focusedTool(), 9);
    EXPECT_EQ(tools->programPanel()->model()->rowCount(), 4);

    // The next new tool takes channel 1 and starts blank; tool 9 stays in use.
    focusType(3);
    tools->NewTool();
    settle();
    typeRow(3)->view()->commitPendingEdit();
    EXPECT_EQ(tools->focusedTool(), 1);
    EXPECT_EQ(storedUnder(1), (QStringList{QStringLiteral("3|unbekannt|<null>"), QString(), QString(), QString()}));
    ASSERT_TRUE(tools->FocusTool(9));
    prompt.clear();
    tools->DeleteTool();
    // The refusal's first line, then the jobs that use it.
    ASSERT_EQ(prompt.texts().size(), 1);
    EXPECT_EQ(prompt.texts().first().section(QLatin1Char('\n'), 0, 0), QStringLiteral("Can't delete the tool that is used in active tightening operation!"));
    EXPECT_TRUE(prompt.texts().first().contains(QStringLiteral("\nIt is used by these jobs:\n"))) << prompt.texts().first().toStdString();
    EXPECT_EQ(storedUnder(9), tool1);
}

TEST_F(ToolsReferencesTest, ATypeWithToolsIsNotDeleted)
{
    showToolsTab();
    focusType(3);
    tools->DeleteToolType();
    EXPECT_EQ(prompt.texts(), QStringList{QStringLiteral("The tool type \"Handwerkzeug\" still has tools and is not "
                                                         "deleted:\n6 Drehmomentschl.\n7 L\u00f6sewerkzeug")});
    EXPECT_EQ(sql(QStringLiteral("select NAME from TT_TOOLTYPE where FID = 3")), QStringList{QStringLiteral("Handwerkzeug")});
    EXPECT_EQ(toolsOf(3).size(), 2);
    EXPECT_FALSE(tools->FreeChannelNumbers().contains(6));

    // a type without tools goes after the question
    prompt.clear();
    focusType(9);
    prompt.answerOk();
    tools->DeleteToolType();
    EXPECT_EQ(prompt.texts(), QStringList{QStringLiteral("Delete record?")});
    EXPECT_TRUE(sql(QStringLiteral("select FID from TT_TOOLTYPE where FID = 9")).isEmpty());
}

TEST_F(ToolsReferencesTest, ToolsOfAMissingOrNoTypeAreListedWithoutType)
{
    exec(QStringLiteral("update TOOL set TYP = null where TOOL = 6"));
    exec(QStringLiteral("update TOOL set TYP = 77 where TOOL = 7"));
    exec(QStringLiteral("insert into TOOL (TOOL, TYP, NAME, SHORT) values (15, 5, 'Alt', 'Alt')")); // type 5 is gone
    reinit();
    showToolsTab();
    EXPECT_TRUE(prompt.texts().isEmpty()) << prompt.texts().join(QLatin1Char('\n')).toStdString();
    ToolTypeRow* untyped = types()->row(types()->count() - 1);
    ASSERT_TRUE(untyped->isWithoutType());
    EXPECT_EQ(untyped->name(), QStringLiteral("without type"));
    EXPECT_TRUE(untyped->isExpanded());
    EXPECT_EQ(untyped->toolNumbers(), (QList<int>{6, 7, 15}));
    EXPECT_TRUE(toolsOf(3).isEmpty());
    // their channels are taken
    EXPECT_EQ(tools->FreeChannelNumbers().mid(0, 3), (QList<int>{8, 9, 10}));

    // renumbered, deleted when unused, refused when used; no new tool without a type
    ASSERT_TRUE(tools->FocusTool(15));
    EXPECT_EQ(types()->focusedRow(), untyped);
    prompt.answerOk();
    tools->DeleteTool();
    EXPECT_TRUE(sql(QStringLiteral("select TOOL from TOOL where TOOL = 15")).isEmpty());
    ASSERT_TRUE(tools->FocusTool(6));
    tools->DeleteTool();
    EXPECT_EQ(prompt.texts().last().section(QLatin1Char('\n'), 0, 0), QStringLiteral("Can't delete the tool that is used in active tightening operation!"));
    tools->NewTool();
    EXPECT_EQ(prompt.texts().last(), QStringLiteral("A new tool needs a tool type: choose one first."));
    EXPECT_EQ(untyped->toolNumbers(), (QList<int>{6, 7}));

    // a tool given a type through the menu joins that type's list with its values
    ASSERT_TRUE(tools->FocusTool(6));
    QMenu* move = tools->partList()->findChild<QMenu*>(QStringLiteral("mnuMoveToToolType"));
    ASSERT_NE(move, nullptr);
    emit tools->partList()->aboutToShow();
    EXPECT_TRUE(move->menuAction()->isEnabled());
    QAction* toHand = nullptr;
    for (QAction* action : move->actions())
        if (action->text() == QStringLiteral("Handwerkzeug"))
            toHand = action;
    ASSERT_NE(toHand, nullptr);
    toHand->trigger();
    EXPECT_EQ(sql(QStringLiteral("select TYP from TOOL where TOOL = 6")), QStringList{QStringLiteral("3")});
    EXPECT_EQ(toolsOf(3), QStringList{QStringLiteral("6 Drehmomentschl.")});
    EXPECT_EQ(cellText(3, 6, QStringLiteral("Pr\u00fcfmittel-Nr.")), QStringLiteral("PM-0815"));
    EXPECT_EQ(untyped->toolNumbers(), QList<int>{7});
    EXPECT_EQ(tools->focusedTool(), 6);
    emit tools->partList()->aboutToShow();
    EXPECT_FALSE(move->menuAction()->isEnabled()) << "only tools without a type are moved";

    // a new tool type goes among the types, before the tools without one
    tools->NewToolType();
    EXPECT_EQ(types()->row(types()->count() - 1), untyped);
    EXPECT_EQ(types()->focusedRow()->name(), QStringLiteral("???"));
}

TEST_F(ToolsReferencesTest, StoredValuesThatDoNotFitTheirTypeAreMarkedAndNamed)
{
    exec(QStringLiteral("update TT_VALUES set VAL = 'abc' where PARAMID = 2 and TOOL_ID = 1")); // Port: Integer
    exec(QStringLiteral("update TT_PARAMS set SUBSET = 'x1' where FID = 3"));                   // Spindel's subset
    reinit();
    showToolsTab();
    EXPECT_EQ(prompt.texts(),
              (QStringList{QStringLiteral("Tool type 1, parameter \"Spindel\": the subset \"x1\" is not a whole number."),
                           QStringLiteral("These stored values do not fit their parameter's type and are shown marked:\n"
                                          "Tool 1 \"GWK-1 Band 3\", parameter \"Port\": \"abc\" is not a valid Integer "
                                          "value")}));
    // every column is there, the valid values as usual
    EXPECT_EQ(captionsOf(1), (QStringList{QStringLiteral(" Tool "), QStringLiteral("Name"), QStringLiteral("IP-Adresse"),
                                          QStringLiteral("Port"), QStringLiteral("Spindel"), QStringLiteral("Aktiv"),
                                          QStringLiteral("Kalibriert am")}));
    EXPECT_EQ(cellText(1, 1, QStringLiteral("Port")), QStringLiteral("abc"));
    EXPECT_EQ(cellText(1, 2, QStringLiteral("Port")), QStringLiteral("4545"));
    EXPECT_EQ(cellText(1, 1, QStringLiteral("Kalibriert am")), QStringLiteral("2024-03-12"));

    // only the bad cell is marked
    ToolListModel* model = typeRow(1)->model();
    ToolListView* view = typeRow(1)->view();
    const QModelIndex bad = model->index(0, 5);
    ASSERT_EQ(model->headerData(5, Qt::Horizontal).toString(), QStringLiteral("Port"));
    ASSERT_TRUE(tools->FocusTool(2)); // the row of tool 1 is not drawn selected
    const QImage shot = view->viewport()->grab().toImage();
    const auto background = [&](const QModelIndex& index) {
        const QRect cell = view->visualRect(index);
        return QColor(shot.pixel(cell.left() + 1, cell.top() + 1));
    };
    EXPECT_EQ(background(bad), Palette::refusedCell());
    EXPECT_NE(background(model->index(0, 4)), Palette::refusedCell());
    EXPECT_NE(background(model->index(0, 6)), Palette::refusedCell());
    EXPECT_FALSE(model->index(1, 5).data(ToolListModel::NotFittingRole).toBool());
    EXPECT_EQ(bad.data(Qt::ToolTipRole).toString(), QStringLiteral("\"abc\" is not a valid Integer value"));

    // a number entered in the cell ends the mark
    ASSERT_TRUE(model->setData(bad, QStringLiteral("4546")));
    EXPECT_FALSE(bad.data(ToolListModel::NotFittingRole).toBool());
    EXPECT_EQ(sql(QStringLiteral("select VAL from TT_VALUES where PARAMID = 2 and TOOL_ID = 1")),
              QStringList{QStringLiteral("4546")});
}

TEST_F(ToolsReferencesTest, ATypeReadsOnlyItsOwnValuesAndEditsOfAnotherTypeStillReachTheirRows)
{
    showToolsTab();
    types()->reload();
    types()->expand(types()->indexOfType(2));
    RowSet& values = tools->data().qryValues();
    EXPECT_EQ(values.rowCount(),
              sql(QStringLiteral("select count(*) from TT_VALUES v join TT_PARAMS p on p.FID = v.PARAMID "
                                 "where p.TOOLTYPE_ID = 2"))
                  .first()
                  .toInt());
    types()->expand(types()->indexOfType(1));
    types()->expand(types()->indexOfType(4));

    // type 1's list, attached before type 4's, updates its stored row and adds a new one
    ToolListModel* gwk = typeRow(1)->model();
    ASSERT_TRUE(gwk->setData(gwk->index(1, 4), QStringLiteral("192.168.30.99")));
    ToolListModel* ergo = typeRow(2)->model();
    exec(QStringLiteral("delete from TT_VALUES where PARAMID = 8 and TOOL_ID = 4"));
    ASSERT_TRUE(ergo->setData(ergo->index(1, 6), QStringLiteral("13")));
    ASSERT_TRUE(ergo->setData(ergo->index(1, 6), QStringLiteral("14")));
    EXPECT_TRUE(prompt.texts().isEmpty()) << prompt.texts().join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(sql(QStringLiteral("select VAL from TT_VALUES where PARAMID = 1 and TOOL_ID = 2")),
              QStringList{QStringLiteral("192.168.30.99")});
    EXPECT_EQ(sql(QStringLiteral("select VAL from TT_VALUES where PARAMID = 8 and TOOL_ID = 4")),
              QStringList{QStringLiteral("14")});
}
