#include "base/ui/MessageBoxPrompt.h"
#include "base/ToolkitTexts.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFile>
#include <QMessageBox>
#include <QTemporaryDir>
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
