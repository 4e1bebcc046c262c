// A save that fails leaves the job editor's history as it was: the planner undoes what they
// did before the save attempt, whether the save checks refused the job or the database
// refused a row.
#include "JobEditorUndoFixture.h"

#include "firebird/FbTransaction.h"

namespace {

struct FailedSave
{
    const char* name;
    bool databaseRefuses; // else the save checks refuse the last change
};

inline void PrintTo(const FailedSave& f, std::ostream* os)
{
    *os << f.name;
}

class JobEditorFailedSave : public JobEditorUndo, public ::testing::WithParamInterface<FailedSave>
{
};

} // namespace

TEST_P(JobEditorFailedSave, EveryChangeBeforeTheFailedSaveIsUndoneAndRedone)
{
    const FailedSave& f = GetParam();
    const int part = jobByPicture("getriebegehaeuse");
    if (f.databaseRefuses) {
        // The database refuses the job's sequence rows: the save fails after it has written.
        exec(QStringLiteral("create exception E_NO_STEP 'steps refused here'"));
        db->taGraficInterface().commitRetaining();
        exec(QStringLiteral("create trigger T_NO_STEP for ABLAUF before insert as begin exception E_NO_STEP; end"));
        db->taGraficInterface().commitRetaining();
    }
    openActive(part);
    const QStringList opened = jobDump();
    const QMap<QString, QStringList> rowsOpened = tables();
    dragMarker(recordAt(1), QPoint(30, 20));
    editor->boltList()->setFocus();
    QApplication::processEvents();
    const QStringList moved = jobDump();
    const QMap<QString, QStringList> rowsMoved = tables();
    ASSERT_NE(moved, opened);
    if (f.databaseRefuses)
        typeOperationCell(0, OperationList::TColumn, QStringLiteral("10,5"));
    else // a new bolt without operation: the checks refuse it
        QTest::mouseDClick(&panel(), Qt::LeftButton, {}, freePoint());
    QApplication::processEvents();
    const QStringList changed = jobDump();
    const QMap<QString, QStringList> rowsChanged = tables();
    ASSERT_NE(changed, moved);

    prompt.clear();
    click(button("btnSave"));
    ASSERT_TRUE(editor->isVisible()) << "the save did not fail";
    EXPECT_FALSE(prompt.texts().isEmpty());
    prompt.clear();
    editor->boltList()->setFocus();
    QApplication::processEvents();
    EXPECT_TRUE(same(jobDump(), changed));
    EXPECT_TRUE(same(tables(), rowsChanged));
    ASSERT_TRUE(undoAction()->isEnabled()) << "the history was dropped";

    pressUndo();
    EXPECT_TRUE(same(jobDump(), moved));
    EXPECT_TRUE(same(tables(), rowsMoved));
    pressUndo();
    EXPECT_TRUE(same(jobDump(), opened));
    EXPECT_TRUE(same(tables(), rowsOpened));
    pressRedo();
    pressRedo();
    EXPECT_TRUE(same(jobDump(), changed));
    EXPECT_TRUE(same(tables(), rowsChanged));
    pressUndo();
    EXPECT_TRUE(same(jobDump(), moved));
    EXPECT_TRUE(prompt.texts().isEmpty()) << prompt.texts().join(QLatin1Char('\n')).toStdString();

    if (!f.databaseRefuses) {
        // Without the refused bolt the job saves.
        click(button("btnSave"));
        EXPECT_FALSE(editor->isVisible()) << prompt.texts().join(QLatin1Char('\n')).toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(Save, JobEditorFailedSave,
                         ::testing::Values(FailedSave{"RefusedByTheChecks", false}, FailedSave{"RefusedByTheDatabase", true}),
                         [](const ::testing::TestParamInfo<FailedSave>& info) { return std::string(info.param.name); });
