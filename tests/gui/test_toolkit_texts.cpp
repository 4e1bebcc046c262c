#include "base/ui/MessageBoxPrompt.h"
#include "base/ToolkitTexts.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFile>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>


TEST(ToolkitTextsInDialogs, ButtonTextsComeFromTheLanguageFileWhereItHasThem)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("devex_language_de.ini"));
    QFile ini(path);
    ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
    ini.write("[Deutsch]\nButtonYes=Jawohl\nButtonNo=Nein danke\n");
    ini.close();
    ASSERT_TRUE(ToolkitTexts::instance().load(path));

    MessageBoxPrompt prompt;
    QStringList seen;
    QTimer::singleShot(0, [&seen] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        ASSERT_NE(box, nullptr);
        for (QAbstractButton* b : box->buttons())
            seen << b->text();
        box->button(QMessageBox::No)->click();
    });
    EXPECT_FALSE(prompt.confirmYesNo(QStringLiteral("Save changes?")));
    seen.sort();
    EXPECT_EQ(seen, (QStringList{QStringLiteral("Jawohl"), QStringLiteral("Nein danke")}));

    // Texts the file does not have keep the toolkit's own wording.
    seen.clear();
    QTimer::singleShot(0, [&seen] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        ASSERT_NE(box, nullptr);
        for (QAbstractButton* b : box->buttons())
            seen << b->text();
        box->button(QMessageBox::Ok)->click();
    });
    EXPECT_TRUE(prompt.confirmOkCancel(QStringLiteral("Delete record?")));
    EXPECT_FALSE(seen.contains(QString()));
    EXPECT_FALSE(seen.contains(QStringLiteral("Jawohl")));
    EXPECT_EQ(seen.size(), 2);

    ToolkitTexts::instance().clear();
}

// Enter on a question whose Yes throws work away ("Discard the changes to this job?") answers
// No; on the other Yes/No questions Enter stays Yes.
TEST(ToolkitTextsInDialogs, EnterOnAQuestionThatThrowsWorkAwayKeepsTheWork)
{
    MessageBoxPrompt prompt;
    const auto pressEnter = [] {
        QTimer::singleShot(0, [] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            ASSERT_NE(box, nullptr);
            QTest::keyClick(box, Qt::Key_Return);
        });
    };
    pressEnter();
    EXPECT_FALSE(prompt.confirmDiscard(QStringLiteral("Discard the changes to this job?")));
    pressEnter();
    EXPECT_TRUE(prompt.confirmYesNo(QStringLiteral("Check the station before it is exported?")));
}
