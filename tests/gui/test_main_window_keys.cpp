// The keys of the main window's "Database" menu: each item shows its key, and the key does
// what the item does.
#include "EditorTestFixture.h"

#include <QApplication>
#include <QFileInfo>
#include <QMenu>
#include <QTest>

#include <functional>

// Fixture that focuses the main window and presses keys the way a person would, so a shortcut only
// counts if the focused window handles it.
class MainWindowKeys : public EditorTest
{
protected:
    void activate()
    {
        main().activateWindow();
        // Key clicks only trigger window shortcuts once the window is active, so the test stops
        // here if activation never arrives.
        ASSERT_TRUE(QTest::qWaitForWindowActive(&main()));
    }
    void press(const QKeySequence& key)
    {
        // Keys go to the focused widget, as real key presses do; the main window is the fallback
        // when nothing has focus.
        QWidget* target = QApplication::focusWidget() ? QApplication::focusWidget() : &main();
        // Only the first key combination of the sequence is sent; every key in this file is a
        // single combination such as "Ctrl+O".
        const QKeyCombination combination = key[0];
        QTest::keyClick(target, combination.key(), combination.keyboardModifiers());
        // Lets the shortcut's action and any dialog it opens run before the case's checks.
        QApplication::processEvents();
    }
};

TEST_F(MainWindowKeys, EachDatabaseItemShowsItsKeyAndTheKeyRunsIt)
{
    const QString path = copyOf(QStringLiteral("basic.fdb"));
    start();
    activate();
    auto* menu = main().findChild<QMenu*>(QStringLiteral("mnuDatabase"));
    ASSERT_NE(menu, nullptr);

    // `before` scripts the dialog answers and sets the state the item needs; `after` checks what
    // running the item left behind.
    struct Case
    {
        const char* item;
        const char* key;
        std::function<void()> before;
        std::function<void()> after;
    };
    const Case cases[] = {
        {"mnuOpen", "Ctrl+O", [&] { prompt.answerOpenFile(path); },
         [&] {
             EXPECT_TRUE(db().isConnected()) << prompt.texts().join('|').toStdString();
             EXPECT_EQ(main().windowTitle(), main().baseTitle() + QStringLiteral(" - ") + path + QStringLiteral("[*]"));
         }},
        {"mnuSaveChanges", "Ctrl+S", [&] { db().setDatabaseModified(true); },
         [&] {
             EXPECT_FALSE(db().databaseModified()) << "the changes were not saved";
             EXPECT_TRUE(action("mnuExportChanges")->isEnabled()) << "export follows a save";
         }},
        // Closing asks about pending changes; Cancel keeps the program open.
        {"mnuClose", "Ctrl+Q",
         [&] {
             db().setDatabaseModified(true);
             prompt.answerYesNoCancel(Prompt::Choice::Cancel);
         },
         [&] {
             EXPECT_EQ(prompt.texts(ScriptedPrompt::Kind::YesNoCancel), QStringList{QStringLiteral("Save changes?")});
             EXPECT_TRUE(main().isVisible());
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.item);
        QAction* item = action(c.item);
        ASSERT_NE(item, nullptr);
        // The menu draws an item's shortcut beside its text.
        EXPECT_TRUE(menu->actions().contains(item));
        EXPECT_EQ(item->shortcut().toString(QKeySequence::PortableText), QString::fromLatin1(c.key));
        // Clears prompt texts and answers so one case's dialogs are not counted in the next.
        prompt.clear();
        c.before();
        press(QKeySequence(QString::fromLatin1(c.key)));
        c.after();
        // A scripted answer still waiting means the dialog that the item opens never appeared.
        EXPECT_EQ(prompt.pendingAnswers(), 0) << "the key did not run the item";
    }

    // Ctrl+Q with nothing pending closes the window.
    db().setDatabaseModified(false);
    press(QKeySequence(QStringLiteral("Ctrl+Q")));
    EXPECT_FALSE(main().isVisible());
}
