// A job's picture changed inside the job editor, seen from every view that shows it: the
// editor opened again, the card on the Jobs tab and the picture cache behind both show what
// the database holds - after a save the new picture, after a cancel or a store the database
// refused the old one.
#include "JobsPageFixture.h"

#include "catalog/ui/CardPixmapCache.h"
#include "jobeditor/ui/ImagePanel.h"
#include "pictures/ThumbnailCache.h"

#include <QTemporaryDir>

class JobPictureViews : public JobsPageTest
{
protected:
    static constexpr int lagerbock = 1005;

    void SetUp() override
    {
        JobsPageTest::SetUp();
        ASSERT_TRUE(m_folder.isValid());
        QImage red(400, 300, QImage::Format_RGB32);
        red.fill(Qt::red);
        ASSERT_TRUE(red.save(redFile()));
    }
    QString redFile() const { return m_folder.filePath(QStringLiteral("rot.png")); }

    TEditForm& editor() const { return m_app->editForm(); }
    QPushButton* editorButton(const char* name) const
    {
        return editor().findChild<QPushButton*>(QString::fromLatin1(name));
    }
    static bool isRed(const QImage& picture) { return !picture.isNull() && picture.pixelColor(picture.width() / 2, picture.height() / 2) == QColor(Qt::red); }

    // The picture the card of Lagerbock draws, as painting asks for it.
    QImage cardPicture()
    {
        const QSize cell = view().cardDelegate()->pictureRect(view().visualRect(cardIndex(QStringLiteral("Lagerbock")))).size();
        return page->cardPictures().pixmap(lagerbock, cell).toImage();
    }
    // The picture in the database, decoded as the cache decodes it.
    QImage storedPicture()
    {
        ThumbnailCache fresh([this](int part) {
            StoredThumbnail t;
            t.exists = true;
            t.node = 1;
            FbStatement st(db().taGraficInterface(), QStringLiteral("select THUMBNAIL from PART where PART = ?"));
            st.setInt(0, part);
            st.execute();
            if (st.fetch())
                t.bytes = st.blob(0);
            return t;
        });
        return fresh.picture(lagerbock);
    }
    // Opens Lagerbock with two clicks on its card's picture; `inside` runs in the editor.
    void editLagerbock(const std::function<void()>& inside)
    {
        bool ran = false;
        whenShown(&editor(), [&] {
            ran = true;
            EXPECT_EQ(editor().openedPart(), lagerbock);
            inside();
        });
        const QPoint picture = pictureCentre(QStringLiteral("Lagerbock"));
        QTest::mouseClick(view().viewport(), Qt::LeftButton, {}, picture);
        QTest::mouseClick(view().viewport(), Qt::LeftButton, {}, picture);
        settle();
        EXPECT_TRUE(ran) << "the editor was not opened";
        ASSERT_FALSE(editor().isVisible());
    }

    QTemporaryDir m_folder;
};

TEST_F(JobPictureViews, ACancelledNewPictureLeavesEveryViewOnTheStoredOne)
{
    openDemo();
    open(QStringLiteral("Achsmodul AM-200"));
    const QImage before = storedPicture();
    ASSERT_FALSE(before.isNull());
    ASSERT_FALSE(isRed(cardPicture()));

    bool shownRed = false;
    editLagerbock([&] {
        prompt.answerOpenFile(redFile());
        QTest::mouseClick(editorButton("btnChangeImage"), Qt::LeftButton);
        shownRed = isRed(editor().imagePanel()->jobImage());
        prompt.answerYes(); // "Discard the changes to this job?"
        QTest::mouseClick(editorButton("btnCancel"), Qt::LeftButton);
    });
    EXPECT_TRUE(shownRed) << "the editor did not show the new picture";
    EXPECT_EQ(storedPicture(), before) << "the cancel did not roll the picture back";
    EXPECT_EQ(db().thumbnailCache().picture(lagerbock), before);
    EXPECT_FALSE(isRed(cardPicture())) << "the card shows a picture the database does not hold";

    bool reopenedRed = true;
    editLagerbock([&] {
        reopenedRed = isRed(editor().imagePanel()->jobImage());
        editor().reject();
    });
    EXPECT_FALSE(reopenedRed) << "the editor opened again shows the cancelled picture";

    // Saved, the new picture is everywhere.
    editLagerbock([&] {
        prompt.answerOpenFile(redFile());
        QTest::mouseClick(editorButton("btnChangeImage"), Qt::LeftButton);
        QTest::mouseClick(editorButton("btnSave"), Qt::LeftButton);
    });
    EXPECT_TRUE(isRed(storedPicture()));
    EXPECT_TRUE(isRed(db().thumbnailCache().picture(lagerbock)));
    EXPECT_TRUE(isRed(cardPicture())) << "the card still shows the picture before the save";
    EXPECT_TRUE(prompt.texts(ScriptedPrompt::Kind::Error).isEmpty())
        << prompt.texts(ScriptedPrompt::Kind::Error).join(QLatin1Char('\n')).toStdString();
}

TEST_F(JobPictureViews, AStoreTheDatabaseRefusesLeavesEveryViewOnTheStoredOne)
{
    prepare({QStringLiteral("create exception E_NO_PICTURE 'pictures stay here'"),
             QStringLiteral("create trigger T_NO_PICTURE for PART before update as begin "
                            "if (NEW.PART = %1) then exception E_NO_PICTURE; end").arg(lagerbock)});
    openDemo();
    open(QStringLiteral("Achsmodul AM-200"));
    const QImage before = storedPicture();

    bool shownRed = true;
    bool cachedRed = true;
    editLagerbock([&] {
        prompt.answerOpenFile(redFile());
        QTest::mouseClick(editorButton("btnChangeImage"), Qt::LeftButton);
        shownRed = isRed(editor().imagePanel()->jobImage());
        cachedRed = isRed(db().thumbnailCache().picture(lagerbock));
        editor().reject(); // nothing was changed: no question
    });
    ASSERT_EQ(prompt.texts(ScriptedPrompt::Kind::Error).size(), 1);
    EXPECT_TRUE(prompt.texts(ScriptedPrompt::Kind::Error).first().contains(QStringLiteral("pictures stay here")));
    EXPECT_FALSE(shownRed) << "the editor shows a picture the database refused";
    EXPECT_FALSE(cachedRed) << "the cache keeps a picture the database refused";
    EXPECT_EQ(db().thumbnailCache().picture(lagerbock), before);
    EXPECT_FALSE(isRed(cardPicture()));
    EXPECT_TRUE(prompt.texts(ScriptedPrompt::Kind::YesNo).isEmpty());
}
