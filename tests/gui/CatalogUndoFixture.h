#pragma once

#include "JobsPageFixture.h"
#include "UndoChecks.h"

#include "DatabaseDump.h"
#include "base/Translation.h"
#include "catalog/ui/CatalogListView.h"
#include "catalog/ui/CopyGroupModel.h"
#include "catalog/ui/TCopyGroupForm.h"
#include "catalog/ui/FamiliesPage.h"
#include "catalog/ui/FamilyContentModel.h"
#include "catalog/ui/FamilyContentView.h"
#include "catalog/ui/FamilyListView.h"
#include "catalog/ui/BarcodeGrid.h"
#include "catalog/ui/HintTableView.h"
#include "catalog/ui/ModelGrid.h"
#include "script/ui/TfrmBrowser.h"
#include "station/CommandHistory.h"

#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QTableView>
#include <QWindow>

#include <functional>
#include <iostream>
#include <random>

// Undo and redo of the catalog commands on the demo station (see JobsPageFixture.h), driven
// through the main window's Ctrl+Z and Ctrl+Y. Every table is compared row by row.
class CatalogUndoTest : public JobsPageTest
{
protected:
    void SetUp() override
    {
        JobsPageTest::SetUp();
        openDemo();
        main().activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&main()));
        view().setFocus();
    }

    QMap<QString, QStringList> tables() const { return dumpTables(db().taGraficInterface()); }

    // Two dumps are equal; when not, the rows that differ are named with their table.
    static ::testing::AssertionResult sameRows(const QMap<QString, QStringList>& actual,
                                               const QMap<QString, QStringList>& expected)
    {
        return sameTableRows(actual, expected);
    }

    // The values of the database's own generators (they do not go back with a rollback).
    QMap<QString, qint64> generators() const { return generatorValues(db().taGraficInterface()); }
    // Sets the generators back, so that a redo gives new rows the ids the command gave them.
    void resetGenerators(const QMap<QString, qint64>& values) const
    {
        const QMap<QString, qint64> now = generators();
        for (auto it = values.cbegin(); it != values.cend(); ++it)
            column(QStringLiteral("select gen_id(%1, %2) from RDB$DATABASE").arg(it.key()).arg(it.value() - now.value(it.key())));
    }

    FamiliesPage* families() const { return main().findChild<FamiliesPage*>(QStringLiteral("tabFamilies")); }
    void showTab(int index) const
    {
        main().findChild<QTabWidget*>(QStringLiteral("tabs"))->setCurrentIndex(index);
        QCoreApplication::processEvents();
    }

    // What the views show: the level's cards and path, the recycle bin, the families with
    // the focused one's content and the catalog list beside it.
    QStringList views() const
    {
        // The Families tab reads its content when it is entered: it is read now as then.
        families()->RefreshFamilyContent(0);
        QStringList shown = cards();
        shown << QStringLiteral("path: ") + page->pathText();
        RowSet& bin = db().qryPartGarbage();
        for (int row = 0; bin.isOpen() && row < bin.rowCount(); ++row)
            shown << QStringLiteral("bin: ") + bin.valueAt(row, QStringLiteral("SHORT")).toString().trimmed();
        QAbstractItemModel* list = families()->familyList()->view()->model();
        for (int row = 0; row < list->rowCount(); ++row)
            shown << QStringLiteral("family: ") + list->index(row, 0).data().toString();
        FamilyContentModel* content = families()->contentModel();
        for (int row = 0; row < content->rowCount(); ++row)
            shown << QStringLiteral("content: ") + content->index(row, 1).data().toString();
        for (QTableView* grid : {static_cast<QTableView*>(families()->modelGrid()->view()),
                                 static_cast<QTableView*>(families()->barcodeGrid()->view())}) {
            QAbstractItemModel* rows = grid->model();
            for (int row = 0; row < rows->rowCount(); ++row) {
                QString line = grid->objectName() + QStringLiteral(": ");
                for (int col = 0; col < rows->columnCount(); ++col)
                    line += rows->index(row, col).data().toString() + QLatin1Char('|');
                shown << line;
            }
        }
        return shown;
    }

    // Which family and content entry the Families tab shows (the grids of models and masks
    // follow them).
    QPair<int, int> familyFocus() const
    {
        const QModelIndex index = families()->contentView()->currentIndex();
        const QModelIndex top = index.parent().isValid() ? index.parent() : index;
        return {families()->familyList()->currentFamily(),
                top.isValid() ? top.data(FamilyContentModel::PartRole).toInt() : 0};
    }
    void focusFamilyAndContent(const QPair<int, int>& focus) const
    {
        if (focus.first == 0 || !families()->familyList()->focusFamily(focus.first))
            return;
        QCoreApplication::processEvents();
        const QModelIndex entry = families()->contentModel()->indexOfPart(focus.second);
        if (entry.isValid())
            families()->contentView()->setCurrentIndex(entry);
        QCoreApplication::processEvents();
    }

    QAction* undoAction() const { return action("mnuUndo"); }
    QAction* redoAction() const { return action("mnuRedo"); }
    // The Edit menu as it is about to be shown.
    void showEditMenu() const { emit main().findChild<QMenu*>(QStringLiteral("mnuEdit"))->aboutToShow(); }

    void pressUndo()
    {
        activate();
        QTest::keyClick(&main(), Qt::Key_Z, Qt::ControlModifier);
        settle();
    }
    void pressRedo()
    {
        activate();
        QTest::keyClick(&main(), Qt::Key_Y, Qt::ControlModifier);
        settle();
    }

    // Shortcuts need the main window active. Offscreen, a dialog that closed keeps the
    // window system's focus, and activateWindow() does nothing because the main window
    // counts as active through its hidden dialog; for a person the main window is active
    // again once the dialog is gone. So the activation is asked of the window system and
    // awaited until the application has it.
    void activate()
    {
        if (QApplication::activeWindow() != &main()) {
            main().windowHandle()->requestActivate();
            EXPECT_TRUE(QTest::qWaitFor([this] { return QApplication::activeWindow() == &main(); }, 2000));
        }
    }

    void moveAbdeckplatteFirst() { page->MoveCard(1012, 0); }

    // Types `text` into the focused row's cell of a grid (a name editor a command opened
    // on it is left first) and ends the edit with Enter.
    static void walkTypeIntoFocusedRow(QTableView* view, int column, const QString& text)
    {
        if (auto* open = qobject_cast<QLineEdit*>(QApplication::focusWidget()))
            QTest::keyClick(open, Qt::Key_Escape);
        QCoreApplication::processEvents();
        const QModelIndex index = view->model()->index(view->currentIndex().row(), column);
        if (!index.isValid())
            return;
        view->setFocus();
        view->setCurrentIndex(index);
        view->edit(index);
        auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
        if (!editor)
            return;
        editor->selectAll();
        QTest::keyClicks(editor, text);
        QTest::keyClick(editor, Qt::Key_Return);
        QCoreApplication::processEvents();
    }
};
