/*
 * Builds and runs a modal dialog that copies a group. CopyGroupWithDialog fills the member grid
 * from the source group's SEQPART links, centres the dialog and runs it, then returns whatever id
 * the create button stored. createCopyClick packs the new name and the model's rows into a Plan
 * and hands it to CreateGroupCopy, which does all of the database work. setContext must come
 * first: without a session the dialog returns 0 without showing, and without a name dialog the
 * model's name prompt gets an empty text.
 */
#include "catalog/ui/TCopyGroupForm.h"

#include "base/Prompt.h"
#include "catalog/CatalogClipboard.h"
#include "catalog/ui/CopyGroupModel.h"
#include "catalog/ui/TNameDialogForm.h"
#include "firebird/FbError.h"
#include "firebird/RowSet.h"
#include "station/TDBModule.h"
#include "station/txQuery.h"
#include "base/Translation.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QTableView>
#include <QVBoxLayout>

TCopyGroupForm::TCopyGroupForm(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("CopyGroupForm"));
    setWindowTitle(_("copy Job/Group"));
    setModal(true);

    m_sourceName = new QLineEdit;
    m_sourceName->setObjectName(QStringLiteral("edSourceName"));
    m_sourceName->setReadOnly(true);
    m_newName = new QLineEdit;
    m_newName->setObjectName(QStringLiteral("edNewName"));
    m_newName->setReadOnly(true);
    auto* arrow = new QLabel(QStringLiteral(">>>"));
    arrow->setObjectName(QStringLiteral("lblArrow"));

    m_model = new CopyGroupModel(this);
    m_model->setAskName([this](const QString& proposal, const QStringList& taken) {
        // The list of taken names is handed on so that the name dialog can refuse duplicates among
        // the new copies.
        return m_names ? m_names->AskEntryName(proposal, &taken) : QString();
    });
    m_grid = new QTableView;
    m_grid->setObjectName(QStringLiteral("grdMembers"));
    m_grid->setModel(m_model);
    // The id and kind columns stay in the model for the copy but are not shown to the user.
    m_grid->setColumnHidden(CopyGroupModel::SourceId, true);
    m_grid->setColumnHidden(CopyGroupModel::SourceKind, true);
    m_grid->setSelectionMode(QAbstractItemView::SingleSelection);
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grid->verticalHeader()->hide();
    QHeaderView* header = m_grid->horizontalHeader();
    header->setSectionResizeMode(CopyGroupModel::SourceName, QHeaderView::Stretch);
    header->setSectionResizeMode(CopyGroupModel::DestName, QHeaderView::Stretch);
    header->setSectionResizeMode(CopyGroupModel::Copy, QHeaderView::ResizeToContents);
    header->setSectionResizeMode(CopyGroupModel::Accept, QHeaderView::ResizeToContents);

    m_cancel = new QPushButton(_("cancel"));
    m_cancel->setObjectName(QStringLiteral("btnCancel"));
    m_cancel->setAutoDefault(false);
    m_create = new QPushButton(_("create copy"));
    m_create->setObjectName(QStringLiteral("btnCreateCopy"));
    m_cancel->setToolTip(_("close without copying"));
    m_create->setToolTip(_("copy the group with the jobs ticked"));
    m_create->setAutoDefault(false);

    auto* names = new QHBoxLayout;
    names->addWidget(m_sourceName, 1);
    names->addWidget(arrow);
    names->addWidget(m_newName, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(m_cancel);
    buttons->addWidget(m_create);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(names);
    layout->addWidget(m_grid, 1);
    layout->addLayout(buttons);
    resize(640, 420);
    setMinimumSize(600, 260); // both names and every column of the members

    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_create, &QPushButton::clicked, this, &TCopyGroupForm::createCopyClick);
}

void TCopyGroupForm::setContext(TDBModule* db, TNameDialogForm* names)
{
    m_db = db;
    m_names = names;
}

bool TCopyGroupForm::fillGrid(int source)
{
    QList<CopyGroupModel::Row> rows;
    try {
        // Only `source` is formatted into the statement, as an integer. The SEQ order matters:
        // CreateGroupCopy links the accepted rows in this same order.
        txQuery q(QString::asprintf("Select Part,Node,Short from Part p, SEQPART s "
                                    "where s.Root = %d  and s.Part = p.Part order by SEQ",
                                    source));
        for (; !q.eof(); q.next()) {
            CopyGroupModel::Row row;
            row.part = q.integer(0);
            row.node = q.integer(1);
            row.sourceName = q.text(2).trimmed();
            // The destination name starts out equal to the source name.
            row.destName = row.sourceName;
            rows.append(row);
        }
    } catch (const FbError& error) {
        // A failed read leaves the dialog unshown, and the caller gets 0.
        m_db->showError(error.text());
        return false;
    }
    m_model->setRows(rows);
    return true;
}

int TCopyGroupForm::CopyGroupWithDialog(int source, const QString& sourceName, const QString& newName)
{
    // Without this reset, a cancelled run would return the id of an earlier copy.
    m_result = 0;
    if (!m_db)
        return 0;
    m_sourceName->setText(sourceName);
    m_newName->setText(newName);
    if (!fillGrid(source))
        return 0;
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        QRect frame = frameGeometry();
        frame.moveCenter(screen->availableGeometry().center());
        move(frame.topLeft());
    }
    exec();
    // The rows are emptied after every run, so nothing from this source remains for the next call.
    m_model->setRows({});
    return m_result;
}

void TCopyGroupForm::createCopyClick()
{
    if (!m_db)
        return;
    // m_plan is overwritten only after CreateGroupCopy returns, so after a failed copy lastPlan()
    // still describes the previous successful copy.
    const Plan plan{m_newName->text(), m_model->rows()};
    try {
        m_result = CreateGroupCopy(*m_db, plan);
        m_plan = plan;
        accept();
    } catch (const FbError& error) {
        // The dialog stays open with a result of 0, so the user can retry or cancel.
        m_result = 0;
        m_db->showError(error.text());
    }
}

int TCopyGroupForm::CreateGroupCopy(TDBModule& db, const Plan& plan)
{
    // `members` is the session's shared row set. It is reopened with root set to the new group so
    // that ComposeGroupThumbnail reads the new members, and it is closed again on both the success
    // path and the error path.
    RowSet& members = db.InfoForBild();
    int group = 0;
    try {
        // group stays 0 until AppendPart succeeds, which tells the catch block whether there is
        // anything to remove.
        group = db.AppendPart(plan.name, QString(), 0, 0);
        // Each member goes after the ones before it: linked at position 0 the database
        // would put every member first, and the copy would list them in reverse.
        int position = 0;
        for (const CopyGroupModel::Row& row : plan.rows) {
            if (!row.accept)
                continue;
            int member = row.part;
            // Rows marked copy get a new part under destName; the other rows link the existing
            // part. A member of 0 takes no position, so positions stay contiguous: for three
            // accepted rows where the second copy answers 0, the positions are 1 and 2.
            if (row.copy)
                member = db.CopyPart(row.part, row.destName);
            if (member != 0)
                db.LinkPart(group, member, ++position);
        }
        members.close();
        members.setParam(QStringLiteral("root"), group);
        members.open();
        db.ComposeGroupThumbnail(group, members);
        members.close();
        return group;
    } catch (const FbError&) {
        members.close();
        // Errors raised by the cleanup are swallowed so that the original FbError is the one
        // rethrown.
        if (group != 0) {
            try {
                CatalogCommands::RemoveFromGroup(db, -1, group, true);
            } catch (const FbError&) {
                // the error passed on is the one that matters
            }
        }
        // The level query may still hold the half-made group's row.
        db.OpenCurrentLevel();
        throw;
    }
}
