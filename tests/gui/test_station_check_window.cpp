// The station check's window and "where used": a double-click opens the place of a finding
// or a use in the real windows (the job editor on its job and bolt, the family, the tool).
#include "JobsPageFixture.h"

#include "catalog/ui/FamiliesPage.h"
#include "jobeditor/JobModel.h"
#include "jobeditor/StationCheck.h"
#include "jobeditor/ui/StationCheckWindow.h"
#include "tools/ui/GwkProgramPanel.h"
#include "tools/ui/TToolsForm.h"
#include "tools/ui/WhereUsedWindow.h"

#include <QMenu>
#include <QLabel>
#include <QSet>
#include <QTreeWidget>

class StationCheckWindowTest : public JobsPageTest
{
protected:
    // Double-clicks the line of `tree` whose text contains `text`.
    static bool doubleClick(QTreeWidget* tree, const QString& text)
    {
        QTreeWidgetItemIterator it(tree);
        for (; *it; ++it) {
            if (!(*it)->text(0).contains(text))
                continue;
            tree->scrollToItem(*it);
            const QRect rect = tree->visualItemRect(*it);
            QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, rect.center());
            QTest::mouseDClick(tree->viewport(), Qt::LeftButton, {}, rect.center());
            return true;
        }
        return false;
    }

    // The job editor, once shown: which job and bolt it shows, then closed without saving.
    void recordEditorWhenShown()
    {
        TEditForm* editor = &m_app->editForm();
        whenShown(editor, [this, editor] {
            openedPart = editor->openedPart();
            openedBolt = editor->model().selectedBolt();
            editor->reject();
        });
    }
    int openedPart = 0;
    int openedBolt = 0;
};

TEST_F(StationCheckWindowTest, ADoubleClickOnAFindingOpensTheJobAtItsBoltTheFamilyOrTheTool)
{
    prepare({QStringLiteral("update BOLTS_POSITION set POS_X = 1.5 where BOLT = (select max(BOLT) from BOLTS_POSITION)"),
             QStringLiteral("insert into FT_FAMILIES (GENERIC, NAME) values (9001, 'Ohne Modell')"),
             QStringLiteral("insert into TOOL (TOOL, TYP, NAME, SHORT, PRG) values (19, 1, 'Neu', 'Neu', 0)")});
    openDemo();
    const int bolt = scalar(QStringLiteral("select max(BOLT) from BOLTS_POSITION"));
    const int part = scalar(QStringLiteral("select PART from BOLT where BOLT = ?"), {bolt});

    action("mnuStationCheck")->trigger();
    StationCheckWindow* window = main().findChild<StationCheckWindow*>();
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(window->isVisible());
    QTreeWidget* list = window->list();
    // One list, a heading per kind with its findings below it.
    for (int i = 0; i < list->topLevelItemCount(); ++i)
        EXPECT_GT(list->topLevelItem(i)->childCount(), 0);

    recordEditorWhenShown();
    ASSERT_TRUE(doubleClick(list, QStringLiteral("lies outside the picture")));
    EXPECT_EQ(openedPart, part);
    EXPECT_EQ(openedBolt, bolt);

    ASSERT_TRUE(doubleClick(list, QStringLiteral("\"Ohne Modell\"")));
    auto* tabs = main().findChild<QTabWidget*>(QStringLiteral("tabs"));
    EXPECT_EQ(tabs->currentIndex(), 0);
    EXPECT_EQ(main().findChild<FamiliesPage*>()->currentFamily(), 9001);

    ASSERT_TRUE(doubleClick(list, QStringLiteral("\"Neu\"")));
    EXPECT_EQ(tabs->currentIndex(), 2);
    EXPECT_EQ(m_app->toolsForm().focusedTool(), 19);
    EXPECT_TRUE(prompt.texts(ScriptedPrompt::Kind::Error).isEmpty()) << prompt.texts().join(QLatin1Char('|')).toStdString();
}

TEST_F(StationCheckWindowTest, WhereUsedOfAToolAndAProgramListsTheirStepsAndOpensTheJobThere)
{
    openDemo();
    auto* tabs = main().findChild<QTabWidget*>(QStringLiteral("tabs"));
    tabs->setCurrentIndex(2);
    TToolsForm& tools = m_app->toolsForm();
    ASSERT_TRUE(tools.FocusTool(1));
    QCoreApplication::processEvents();
    ASSERT_EQ(tools.focusedTool(), 1);

    QAction* whereUsed = tools.partList()->findChild<QAction*>(QStringLiteral("actToolWhereUsed"));
    ASSERT_NE(whereUsed, nullptr);
    whereUsed->trigger();
    WhereUsedWindow* window = tools.whereUsedWindow();
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(window->isVisible());
    QTreeWidget* list = window->list();
    EXPECT_EQ(list->topLevelItemCount(),
              scalar(QStringLiteral("select count(*) from AKTION_02 T join AKTION A on A.VAR2 = T.VAR2 where T.TOOL = 1")));
    ASSERT_GT(list->topLevelItemCount(), 0);

    // The gearbox housing's first step with the tool.
    const int part = scalar(QStringLiteral("select min(B.PART) from AKTION_02 T join AKTION A on A.VAR2 = T.VAR2 "
                                           "join BOLT B on B.BOLT = A.BOLT where T.TOOL = 1"));
    QTreeWidgetItem* row = nullptr;
    for (int i = 0; i < list->topLevelItemCount() && !row; ++i)
        if (list->topLevelItem(i)->text(0).endsWith(QStringLiteral("(%1)").arg(part)))
            row = list->topLevelItem(i);
    ASSERT_NE(row, nullptr);
    const QString boltText = row->text(1); // "number:name"
    recordEditorWhenShown();
    const QRect rect = list->visualItemRect(row);
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, rect.center());
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, rect.center());
    EXPECT_EQ(openedPart, part);
    EXPECT_EQ(QStringLiteral("%1:%2").arg(scalar(QStringLiteral("select SEQ from BOLT where BOLT = ?"), {openedBolt}))
                  .arg(column(QStringLiteral("select trim(NAME) from BOLT where BOLT = ?"), {openedBolt}).value(0).toString()),
              boltText);

    // Tool and programs named as the Tools tab and the job editor's tool rows name them, not
    // by the program's key.
    const auto programText = [&](int key) {
        return column(QStringLiteral("select WKZGNR || ' | ' || trim(DATEINAME) || ' | ' || trim(MODUS) from GWK "
                                     "where TOOL = 1 and PROGRAM = ?"),
                      {key})
            .value(0)
            .toString();
    };
    auto* heading = window->findChild<QLabel*>(QStringLiteral("whereUsedHeading"));
    ASSERT_NE(heading, nullptr);
    EXPECT_TRUE(heading->text().startsWith(QStringLiteral("Tool 1 (GWK-1 Band 3) is used by"))) << heading->text().toStdString();
    QSet<QString> shownPrograms;
    for (int i = 0; i < list->topLevelItemCount(); ++i)
        shownPrograms << list->topLevelItem(i)->text(5);
    QSet<QString> storedPrograms;
    for (const QVariant& key : column(QStringLiteral("select distinct T.PROGRAM from AKTION_02 T join AKTION A on A.VAR2 = T.VAR2 "
                                                     "where T.TOOL = 1")))
        storedPrograms << programText(key.toInt());
    EXPECT_EQ(shownPrograms, storedPrograms);

    // A program of the tool: its popup lists the steps that use it.
    GwkProgramPanel* programs = tools.programPanel();
    const int program = scalar(QStringLiteral("select max(PROGRAM) from GWK where TOOL = 1"));
    tools.ShowProgramUses(1, program);
    EXPECT_EQ(list->topLevelItemCount(),
              scalar(QStringLiteral("select count(*) from AKTION_02 T join AKTION A on A.VAR2 = T.VAR2 "
                                    "where T.TOOL = 1 and T.PROGRAM = ?"),
                     {program}));
    ASSERT_GT(list->topLevelItemCount(), 0);
    EXPECT_TRUE(heading->text().startsWith(QStringLiteral("Program %1 of tool 1 (GWK-1 Band 3)").arg(programText(program))))
        << heading->text().toStdString();
    ASSERT_NE(programs->programMenu()->findChild<QAction*>(QStringLiteral("actProgramWhereUsed")), nullptr);

    // The refusal to delete the used tool names its jobs.
    prompt.clear();
    QAction* remove = tools.partList()->findChild<QAction*>(QStringLiteral("actDeleteTool"));
    remove->trigger();
    const QString refusal = prompt.texts(ScriptedPrompt::Kind::Message).value(0);
    EXPECT_TRUE(refusal.startsWith(QStringLiteral("Can't delete the tool that is used in active tightening operation!\n"
                                                  "It is used by these jobs:\n")))
        << refusal.toStdString();
    EXPECT_TRUE(refusal.contains(QStringLiteral("(%1)").arg(part))) << refusal.toStdString();
}
