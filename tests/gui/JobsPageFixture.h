#pragma once

#include "EditorTestFixture.h"

#include "catalog/ui/CardDelegate.h"
#include "catalog/ui/CardModel.h"
#include "catalog/ui/CardView.h"
#include "catalog/ui/JobsPage.h"
#include "catalog/ui/PropertyCard.h"
#include "catalog/ui/TNameDialogForm.h"
#include "firebird/FbConnection.h"
#include "firebird/FbStatement.h"
#include "firebird/FbTransaction.h"
#include "firebird/RowSet.h"
#include "jobeditor/ui/TEditForm.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QTimer>

#include <ostream>

// Readable texts in the messages of failed checks.
inline void PrintTo(const QString& text, std::ostream* os)
{
    *os << '"' << text.toStdString() << '"';
}

// The editor on a copy of demo.fdb with the Jobs tab shown. The top level lists
// "Achsmodul AM-200" (100, a group holding "Radnaben" 110 and three jobs), "Getriebe GT-40"
// (200, two jobs and the group "Antrieb" 210), "Pumpenträger PT-7" (300) and the job
// "Abdeckplatte" (1012); "Halter alt" (1013) lies in the recycle bin.
class JobsPageTest : public EditorTest
{
protected:
    void SetUp() override
    {
        EditorTest::SetUp();
        start();
        m_path = copyOf(QStringLiteral("demo.fdb"));
    }

    // Runs statements on the file before the editor opens it (one transaction, committed).
    void prepare(const QStringList& statements)
    {
        FbConnection connection;
        connection.setDatabaseName(m_path);
        connection.setCredentials(QStringLiteral("SYSDBA"), QStringLiteral("masterkey"));
        connection.open();
        for (const QString& sql : statements) {
            FbTransaction& tr = connection.defaultTransaction();
            tr.start();
            FbStatement(tr, sql).execute();
            tr.commit();
        }
        connection.close();
    }

    // Before the open: the database refuses every new link into `root` ("links refused here").
    void refuseLinksInto(int root)
    {
        prepare({QStringLiteral("create exception E_NO_LINK 'links refused here'"),
                 QStringLiteral("create trigger T_NO_LINK for SEQPART before insert as begin "
                                "if (NEW.ROOT = %1) then exception E_NO_LINK; end")
                     .arg(root)});
    }

    void openDemo()
    {
        prompt.answerOpenFile(m_path);
        action("mnuOpen")->trigger();
        ASSERT_TRUE(db().isConnected());
        main().findChild<QTabWidget*>(QStringLiteral("tabs"))->setCurrentIndex(1);
        page = main().findChild<JobsPage*>();
        ASSERT_NE(page, nullptr);
        settle();
        prompt.clear();
    }

    void settle()
    {
        QCoreApplication::processEvents();
        page->cardView()->doItemsLayout();
    }

    CardModel& model() const { return *page->cardModel(); }
    CardView& view() const { return *page->cardView(); }

    QStringList cards() const
    {
        QStringList names;
        for (int r = 0; r < model().rowCount(); ++r)
            names << model().index(r, model().nameColumn()).data().toString().trimmed();
        return names;
    }

    int rowOf(const QString& name) const { return int(cards().indexOf(name)); }

    QModelIndex cardIndex(const QString& name) const { return model().index(rowOf(name), model().nameColumn()); }

    // Focuses a card as a click on it would.
    void focus(const QString& name)
    {
        ASSERT_GE(rowOf(name), 0) << name.toStdString();
        view().setCurrentIndex(cardIndex(name));
    }

    void open(const QString& name)
    {
        focus(name);
        page->OpenCatalogEntry();
        settle();
    }

    QString focusedName() const
    {
        const int row = page->focusedRow();
        return row < 0 ? QString() : model().index(row, model().nameColumn()).data().toString().trimmed();
    }

    QPoint pictureCentre(const QString& name) const
    {
        return view().cardDelegate()->pictureRect(view().visualRect(cardIndex(name))).center();
    }

    // The name dialog, once shown, gets `name` and "accept" (an empty name: "cancel").
    void answerNameDialog(const QString& name)
    {
        TNameDialogForm* dialog = &m_app->nameDialog();
        QTimer::singleShot(0, dialog, [dialog, name] {
            if (name.isEmpty()) {
                dialog->cancelButton()->click();
                return;
            }
            dialog->nameField()->setText(name);
            QTest::keyClick(dialog->nameField(), Qt::Key_Return);
            if (dialog->isVisible())
                dialog->reject();
        });
    }

    // The job editor, once shown, is closed without saving; its caption while it was shown
    // is kept in editorCaption.
    void closeEditorWhenShown()
    {
        TEditForm* editor = &m_app->editForm();
        QTimer::singleShot(0, editor, [this, editor] {
            editorCaption = editor->windowTitle();
            editor->reject();
        });
    }
    QString editorCaption;

    QVariantList column(const QString& sql, const QVariantList& params = {}) const
    {
        FbStatement st(db().taGraficInterface(), sql);
        for (int i = 0; i < params.size(); ++i)
            st.setValue(i, params.at(i));
        st.execute();
        QVariantList out;
        while (st.fetch())
            out << st.value(0);
        return out;
    }

    int scalar(const QString& sql, const QVariantList& params = {}) const
    {
        const QVariantList v = column(sql, params);
        return v.isEmpty() ? -999 : v.first().toInt();
    }

    void exec(const QString& sql, const QVariantList& params = {}) const
    {
        FbStatement st(db().taGraficInterface(), sql);
        for (int i = 0; i < params.size(); ++i)
            st.setValue(i, params.at(i));
        st.execute();
    }

    // "SEQ:SHORT" of every link of `root`, in order.
    QStringList links(int root) const
    {
        FbStatement st(db().taGraficInterface(),
                       QStringLiteral("select s.SEQ, p.SHORT from SEQPART s join PART p on p.PART = s.PART "
                                      "where s.ROOT = ? order by s.SEQ"));
        st.setInt(0, root);
        st.execute();
        QStringList out;
        while (st.fetch())
            out << QStringLiteral("%1:%2").arg(st.integer(0)).arg(st.text(1).trimmed());
        return out;
    }

    QString m_path;
    JobsPage* page = nullptr;
};
