/*
 * Holds one remembered catalog entry: its id and job flag in m_clipboard and its name in the
 * read-only field. It offers two commands on that entry through its menu. An entry arrives either
 * by dropping a card or through CopyToClipboard; setClipboard and clearClipboard emit clipboardSet
 * so others can follow. AddReference runs through the command history so it can be redone, and the
 * copy is left to CatalogEntryCommands::CopyEntry. Both emit catalogChanged only when something
 * was actually added.
 */
#include "catalog/ui/ClipboardField.h"

#include "firebird/FbError.h"
#include "station/CommandHistory.h"

#include <memory>

#include "base/Prompt.h"
#include "catalog/ui/CatalogDrag.h"
#include "catalog/ui/CatalogEntryCommands.h"
#include "firebird/FbError.h"
#include "station/TDBModule.h"
#include "station/txQuery.h"
#include "base/Translation.h"

#include <QDragEnterEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QToolButton>

ClipboardField::ClipboardField(TDBModule& db, CatalogEntryCommands& commands, QWidget* parent)
    : QWidget(parent), m_db(db), m_commands(commands)
{
    setObjectName(QStringLiteral("clipboardField"));
    setAcceptDrops(true);
    auto* label = new QLabel(_("clipboard"));
    label->setObjectName(QStringLiteral("lblClipboard"));
    m_field = new QLineEdit;
    m_field->setObjectName(QStringLiteral("ClipBoard"));
    m_field->setReadOnly(true);
    m_field->setToolTip(_("clipboard"));
    // The field refuses drops, so a card dropped on it reaches this widget's drag and drop
    // handlers.
    m_field->setAcceptDrops(false);
    // room for the name of the entry on the clipboard also in the narrowest window
    m_field->setMinimumWidth(m_field->fontMetrics().averageCharWidth() * 16);
    label->setBuddy(m_field);
    m_button = new QToolButton;
    m_button->setObjectName(QStringLiteral("btnClipboardMenu"));
    m_button->setText(QStringLiteral("..."));
    m_button->setToolTip(_("what to do with the entry on the clipboard"));

    m_menu = new QMenu(this);
    m_menu->setObjectName(QStringLiteral("pmClipboard"));
    m_addReference = m_menu->addAction(_("add reference"));
    m_addReference->setObjectName(QStringLiteral("mnuAddReference"));
    m_copy = m_menu->addAction(_("copy"));
    m_copy->setObjectName(QStringLiteral("mnuCopyClipboard"));

    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    layout->addWidget(label);
    layout->addWidget(m_field, 1);
    layout->addWidget(m_button);

    connect(m_button, &QToolButton::clicked, this, [this] { showClipboardMenu(true); });
    connect(m_addReference, &QAction::triggered, this, &ClipboardField::AddReference);
    connect(m_copy, &QAction::triggered, this, &ClipboardField::CopyClipboardEntry);
}

void ClipboardField::setClipboard(int part, int isJob, const QString& name)
{
    m_clipboard.part = part;
    m_clipboard.isJob = isJob;
    m_field->setText(name);
    emit clipboardSet(part, isJob);
}

void ClipboardField::clearClipboard()
{
    m_clipboard.clear();
    m_field->clear();
    emit clipboardSet(0, 0);
}

void ClipboardField::CopyToClipboard(int part)
{
    if (part == 0)
        return;
    QString name;
    int node = 0;
    bool found = false;
    try {
        // The id is formatted with %d, so the statement holds only digits. The row's NODE becomes
        // the clipboard's isJob value.
        txQuery q(QString::asprintf("select SHORT, NODE from PART where PART = %d", part));
        if (!q.eof()) {
            name = q.text(0).trimmed();
            node = q.integer(1);
            found = true;
        }
    } catch (const FbError&) {
        // A database error is treated like a missing row: the same message is shown and the
        // clipboard stays unchanged.
        found = false;
    }
    if (!found || name.isEmpty()) {
        m_db.prompt().showMessage(_("name is missing!"));
        return;
    }
    setClipboard(part, node, name);
}

QPoint ClipboardField::menuPosition() const
{
    // The menu is raised above the field's right end by 20 pixels per visible item: a job shows
    // two items (40), a group shows one (20).
    const int items = m_clipboard.isJob != 0 ? 2 : 1;
    const QPoint rightEnd(m_field->width(), 0);
    return m_field->mapToGlobal(rightEnd) - QPoint(0, items == 2 ? 40 : 20);
}

void ClipboardField::showClipboardMenu(bool exec)
{
    if (m_clipboard.isEmpty())
        return;
    // An entry deleted for good since it was remembered cannot be referenced or copied.
    if (!CatalogCommands::EntryExists(m_db, m_clipboard.part)) {
        clearClipboard();
        return;
    }
    // "copy" is offered only when isJob is non-zero; "add reference" is offered for every entry.
    m_copy->setVisible(m_clipboard.isJob != 0);
    m_addReference->setVisible(true);
    // popup does not block, so this method returns while the menu is still open.
    if (exec)
        m_menu->popup(menuPosition());
}

void ClipboardField::AddReference()
{
    // The first run checks and links at the level shown; a redo links into the same level.
    const int part = m_clipboard.part;
    // With no parts level the root is 0. The root is captured now, not when the command is redone.
    const int root = m_db.partsLevels.empty() ? 0 : m_db.partsLevels.front().part;
    auto result = std::make_shared<CatalogOutcome>();
    // The work captures shared pointers and values, with db the only reference, so the history can
    // still run it again after this method has returned.
    auto first = std::make_shared<bool>(true);
    TDBModule& db = m_db;
    const auto work = [&db, part, root, result, first] {
        // Later runs skip the checks and link straight away, always answering true.
        if (!*first) {
            db.LinkPart(root, part, 0);
            return true;
        }
        *first = false;
        *result = CatalogCommands::AddReference(db, part);
        // The history gets the first run's changed flag as its answer.
        return result->changed;
    };
    try {
        m_db.history().run(_("reference to '%1'").arg(m_field->text()), work);
    } catch (const FbError& error) {
        // A database error ends up in the same message slot as a refusal from AddReference, and
        // the changed flag keeps its value.
        result->message = error.text();
    }
    const CatalogOutcome outcome = *result;
    if (!outcome.message.isEmpty())
        m_db.prompt().showError(outcome.message);
    if (outcome.changed)
        emit catalogChanged();
}

void ClipboardField::CopyClipboardEntry()
{
    // CopyEntry answers 0 when no copy was made, so the signal goes out only after a real copy.
    if (m_commands.CopyEntry(m_clipboard.part, m_field->text(), m_clipboard.isJob) != 0)
        emit catalogChanged();
}

void ClipboardField::dragEnterEvent(QDragEnterEvent* event)
{
    if (CatalogDrag::carries(event->mimeData(), CatalogDrag::cardMime))
        event->acceptProposedAction();
}

void ClipboardField::dragMoveEvent(QDragMoveEvent* event)
{
    // Anything other than a card is ignored, so no drop is offered over the field.
    if (CatalogDrag::carries(event->mimeData(), CatalogDrag::cardMime))
        event->acceptProposedAction();
    else
        event->ignore();
}

void ClipboardField::dropEvent(QDropEvent* event)
{
    if (!CatalogDrag::carries(event->mimeData(), CatalogDrag::cardMime))
        return;
    event->acceptProposedAction();
    // A value that is not a number converts to 0, which CopyToClipboard ignores.
    CopyToClipboard(CatalogDrag::valueOf(event->mimeData(), CatalogDrag::cardMime).toInt());
}
