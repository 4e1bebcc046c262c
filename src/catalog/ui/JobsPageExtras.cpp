#include "catalog/ui/JobsPageExtras.h"

#include "catalog/ui/CatalogEntryCommands.h"
#include "catalog/ui/ClipboardField.h"
#include "catalog/ui/JobsPage.h"
#include "catalog/ui/PicturePanel.h"
#include "firebird/FbError.h"
#include "station/TDBModule.h"
#include "station/txQuery.h"
#include "base/Translation.h"

#include <QAction>
#include <QMainWindow>
#include <QPushButton>

JobsPageExtras::JobsPageExtras(JobsPage& page, TDBModule& db, TNameDialogForm& names, TCopyGroupForm& groups,
                               QMainWindow* mainWindow)
    : QObject(&page), m_page(page), m_db(db), m_commands(std::make_unique<CatalogEntryCommands>(db, names, groups))
{
    setObjectName(QStringLiteral("jobsPageExtras"));

    auto* copy = new QPushButton(_("copy"));
    copy->setObjectName(QStringLiteral("btnCopy"));
    auto* changeImage = new QPushButton(_("change image"));
    changeImage->setObjectName(QStringLiteral("btnChangeImage"));
    copy->setToolTip(_("make a copy of the focused job or group under a new name"));
    changeImage->setToolTip(_("choose another picture for the focused job"));
    page.addTopBarWidget(copy);
    page.addTopBarWidget(changeImage);
    connect(copy, &QPushButton::clicked, this, [this] { copyEntry(m_page.focusedPart()); });
    connect(changeImage, &QPushButton::clicked, this, [this] { this->changeImage(m_page.focusedPart()); });
    // A group's picture is its members' mosaic: "change image" is for jobs.
    changeImage->setEnabled(false);
    connect(&page, &JobsPage::focusedEntryChanged, changeImage,
            [changeImage](int part, bool isJob) { changeImage->setEnabled(part != 0 && isJob); });
    connect(&page, &JobsPage::copyRequested, this, &JobsPageExtras::copyEntry);
    connect(&page, &JobsPage::changeImageRequested, this, &JobsPageExtras::changeImage);

    // --- clipboard, kept in step with the page's (which empties it when its entry is cut)
    m_clipboard = new ClipboardField(db, *m_commands);
    page.setClipboardArea(m_clipboard);
    connect(m_clipboard, &ClipboardField::clipboardSet, this, [this](int part, int isJob) {
        if (m_syncing)
            return;
        m_syncing = true;
        m_page.setClipboard(part, isJob);
        m_syncing = false;
    });
    connect(&page, &JobsPage::clipboardChanged, this, [this](int part) {
        if (m_syncing || m_clipboard->catalogClipboard().part == part)
            return;
        m_syncing = true;
        if (part == 0)
            m_clipboard->clearClipboard();
        else
            m_clipboard->CopyToClipboard(part);
        m_syncing = false;
    });
    connect(m_clipboard, &ClipboardField::catalogChanged, this, [this] {
        m_page.setCatalogChanged();
        m_page.reloadLevel();
    });
    page.copyToClipboardHook = [this](int part) { m_clipboard->CopyToClipboard(part); };

    // --- picture panel
    m_panel = new PicturePanel(db);
    page.setPicturePanel(m_panel);
    m_panel->closePanel();
    connect(m_panel, &PicturePanel::cardDropped, this, [this](int part) {
        // The dragged card is the one removed.
        if (m_db.LocatePart(part))
            m_page.RemoveFromLevel(false);
    });
    connect(m_panel, &PicturePanel::restoreRequested, &page, &JobsPage::RestoreFromRecycleBin);
    connect(&page, &JobsPage::entered, m_panel, &PicturePanel::closePanel);
    connect(&page, &JobsPage::databaseSwitching, m_panel, &PicturePanel::forgetPictures);
    if (mainWindow) {
        if (QAction* images = mainWindow->findChild<QAction*>(QStringLiteral("mnuImages")))
            connect(images, &QAction::triggered, m_panel, [this] { m_panel->openOn(PicturePanel::ImagesPage); });
        if (QAction* repository = mainWindow->findChild<QAction*>(QStringLiteral("mnuRepository")))
            connect(repository, &QAction::triggered, m_panel,
                    [this] { m_panel->openOn(PicturePanel::RepositoryPage); });
    }
}

JobsPageExtras::~JobsPageExtras() = default;

void JobsPageExtras::copyEntry(int part)
{
    if (part == 0)
        return;
    QString name;
    int node = 0;
    try {
        txQuery q(QString::asprintf("select SHORT, NODE from PART where PART = %d", part));
        if (q.eof())
            return;
        name = q.text(0).trimmed();
        node = q.isNull(1) ? 1 : q.integer(1);
    } catch (const FbError& error) {
        m_db.showError(error.text());
        return;
    }
    const int copy = m_commands->CopyEntry(part, name, node);
    if (copy != 0) {
        m_page.setCatalogChanged();
        m_page.reloadLevel(copy);
    }
}

void JobsPageExtras::changeImage(int part)
{
    if (part == 0 || !m_commands->ChangeEntryImage(part))
        return;
    m_page.pictureChanged(part);
    m_page.reloadLevel(part); // the entry changed stays focused
}
