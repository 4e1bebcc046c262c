#pragma once

#include "ScriptedPrompt.h"
#include "SequenceFixture.h"
#include "base/ProgramSettings.h"
#include "sequence/ui/StaffelView.h"
#include "sequence/ui/TAblaufForm.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QTest>
#include <memory>

// The sequence frame's host form on a test editor, shown offscreen and driven with the
// mouse as a person drives it. Rows are written as in SequenceRows ("3Bp").
class SequenceFrameTest : public ::testing::Test, protected SequenceRows
{
protected:
    SequenceFrameTest()
    {
        addBolts(host);
        settings.NACHANZUG = true;
    }

    void TearDown() override
    {
        while (QWidget* popup = QApplication::activePopupWidget())
            popup->close();
        form.reset();
    }

    // The form with the left column loaded as the editor loads a job.
    void start(const char* rows, int height = 400)
    {
        form = std::make_unique<TAblaufForm>(host, prompt, settings);
        form->resize(540, height);
        load(frame().left(), rows);
        form->SetFrameHeight(tTighteningFrame::heightFor(frame().left().recordCount()));
        form->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
    }

    tTighteningFrame& frame() const { return form->frame(); }
    tStaffel& left() const { return frame().left(); }
    StaffelView& view(int slot = 0) const { return *form->view(slot); }
    QWidget* viewport(int slot = 0) const { return view(slot).viewport(); }

    // The middle of a displayed row's "Task seq." cell, in the column's viewport.
    QPoint rowPoint(int row, int slot = 0) const
    {
        return view(slot).visualRect(view(slot).model()->index(row, tStaffel::BoltColumn)).center();
    }
    // A point given in the grid's own coordinates, in the viewport's.
    QPoint gridToViewport(const QPoint& point, int slot = 0) const
    {
        return viewport(slot)->mapFrom(&view(slot), point);
    }

    void click(int row, Qt::KeyboardModifiers modifiers = {}, int slot = 0)
    {
        QTest::mouseClick(viewport(slot), Qt::LeftButton, modifiers, rowPoint(row, slot));
    }
    // Selects rows as a person does: the first with a plain click, the others with Ctrl.
    void selectRows(std::initializer_list<int> rows, int slot = 0)
    {
        bool first = true;
        for (int row : rows) {
            click(row, first ? Qt::NoModifier : Qt::ControlModifier, slot);
            first = false;
        }
    }
    // Press on one row, a few moves, release on another.
    void drag(int from, int to, int slot = 0)
    {
        const QPoint a = rowPoint(from, slot);
        const QPoint b = rowPoint(to, slot);
        QTest::mousePress(viewport(slot), Qt::LeftButton, {}, a);
        for (int i = 1; i <= 4; ++i)
            QTest::mouseMove(viewport(slot), a + (b - a) * i / 4);
        QTest::mouseRelease(viewport(slot), Qt::LeftButton, {}, b);
    }
    // The right button on a row; the menu it opened, if any.
    QMenu* rightClick(int row, int slot = 0)
    {
        QTest::mousePress(viewport(slot), Qt::RightButton, {}, rowPoint(row, slot));
        QMenu* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        QTest::mouseRelease(viewport(slot), Qt::RightButton, {}, rowPoint(row, slot));
        return menu;
    }
    static QStringList visibleItems(const QMenu* menu)
    {
        QStringList names;
        for (const QAction* item : menu->actions()) {
            if (item->isVisible())
                names.append(item->objectName());
        }
        return names;
    }
    // Clicks a visible item of an open menu.
    static void choose(QMenu* menu, QAction* item)
    {
        ASSERT_TRUE(menu->isVisible());
        ASSERT_TRUE(item && item->isVisible());
        const QPoint at = menu->actionGeometry(item).center();
        QTest::mouseClick(menu, Qt::LeftButton, {}, at);
    }
    static void choose(QMenu* menu, const char* itemName)
    {
        choose(menu, menu->findChild<QAction*>(QString::fromLatin1(itemName)));
    }
    // Opens the "add operation" submenu of an open row menu.
    static QMenu* openOperations(QMenu* menu)
    {
        QAction* item = menu->findChild<QAction*>(QStringLiteral("addOperation"));
        QTest::mouseMove(menu, menu->actionGeometry(item).center());
        QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(item).center());
        QMenu* operations = item->menu();
        EXPECT_TRUE(QTest::qWaitFor([operations] { return operations->isVisible(); }, 2000));
        return operations;
    }

    ProgramSettings settings;
    SequenceHostDouble host;
    ScriptedPrompt prompt;
    std::unique_ptr<TAblaufForm> form;
};
