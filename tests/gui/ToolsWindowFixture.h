#pragma once

#include "EditorTestFixture.h"
#include "SqlRows.h"

#include "app/ui/EditorApp.h"
#include "datasource/TPolymorphDataSource.h"
#include "firebird/FbStatement.h"
#include "tools/ToolListModel.h"
#include "tools/ToolsData.h"
#include "tools/ui/GwkProgramPanel.h"
#include "tools/ui/OperationsOverviewPanel.h"
#include "tools/ui/OverviewTreeView.h"
#include "tools/ui/GridNavigator.h"
#include "firebird/RowSetModel.h"

#include <QToolButton>
#include "tools/ui/TToolsForm.h"
#include "tools/ui/ToolListView.h"
#include "tools/ui/ToolTypeList.h"
#include "tools/ui/ToolTypeRow.h"
#include "jobeditor/OperationList.h"

#include <QCoreApplication>
#include <QTabWidget>
#include <QTest>

// The Tools tab of a real editor on a copy of the demo station: tool types 1 "GWK-Schrauber"
// (GWK; tools 1, 2 with programs 1-4 and 5-8), 2 "ERGOSPIN" (tools 3, 4), 3 "Handwerkzeug"
// (manual; tools 6, 7), 4 "Modbus-Mutterndreher" (tool 5) and the built-in types 6 to 9
// without tools. Every demo tool is used by an operation.
class ToolsWindowTest : public EditorTest
{
protected:
    // The row of the open job's operation called `name` (0 and a failure when there is none).
    static int operationRowNamed(const OperationList& operations, const QString& name)
    {
        for (int row = 0; row < operations.count(); ++row) {
            if (operations.row(row).name == name)
                return row;
        }
        ADD_FAILURE() << "no operation " << name.toStdString();
        return 0;
    }
    void SetUp() override
    {
        EditorTest::SetUp();
        writeIni(globalOptions());
        start();
        openThroughMenu(copyOf(QStringLiteral("demo.fdb")));
        ASSERT_TRUE(db().isConnected());
        tools = &m_app->toolsForm();
        prompt.clear();
    }

    virtual QString globalOptions() const { return QString(); }

    void showToolsTab()
    {
        auto* tabs = main().findChild<QTabWidget*>(QStringLiteral("tabs"));
        tabs->setCurrentIndex(2);
    }

    // The editor window shown at 1280 x 1024 with the Tools tab in front, laid out and painted.
    void showWindow()
    {
        main().resize(1280, 1024);
        showToolsTab();
        main().show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&main()));
        for (int i = 0; i < 5; ++i)
            QCoreApplication::processEvents();
    }

    ToolTypeList* types() const { return tools->toolTypes(); }
    ToolTypeRow* typeRow(int typeId) const { return types()->row(types()->indexOfType(typeId)); }
    void focusType(int typeId) { types()->focusRow(types()->indexOfType(typeId)); }

    // "channel name" of every tool the type lists.
    QStringList toolsOf(int typeId) const
    {
        QStringList lines;
        ToolListModel* model = typeRow(typeId)->model();
        const int channel = model->columnOfField(QStringLiteral("TOOL"));
        const int name = model->columnOfField(QStringLiteral("SHORT"));
        for (int row = 0; row < model->rowCount(); ++row)
            lines << model->index(row, channel).data().toString() + QLatin1Char(' ')
                         + model->index(row, name).data().toString();
        return lines;
    }

    QStringList sql(const QString& statement, const QVariantList& params = {})
    {
        return sqlRows(db().taGraficInterface(), statement, params);
    }
    void exec(const QString& statement) { FbStatement(db().taGraficInterface(), statement).execute(); }
    // The window filled again after changes made behind its back, as an open would.
    void reinit()
    {
        db().qryTool().reopen();
        db().qryToolType().reopen();
        tools->InitToolsWindow();
    }

    // Queued refusals are shown one round later.
    static void settle()
    {
        for (int i = 0; i < 3; ++i)
            QCoreApplication::processEvents();
    }

    TToolsForm* tools = nullptr;
};
