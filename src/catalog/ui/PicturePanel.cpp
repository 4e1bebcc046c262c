/*
 * Builds the two-page side panel of the Jobs tab. The Images page scans and loads a folder's
 * pictures into the module's image cache and lists them through ImageListModel; the Repository
 * page shows qryPartGarbage through RecycleBinModel with a popup to restore or delete entries.
 * Deletions from the bin run here through CatalogCommands and report their message through the
 * prompt; restoring an entry and cutting a dropped card are only emitted as signals. m_open tracks
 * whether the panel is open and is set only by openOn and closePanel.
 */
#include "catalog/ui/PicturePanel.h"

#include "base/Prompt.h"
#include "catalog/CatalogClipboard.h"
#include "pictures/ImageDirectory.h"
#include "catalog/ui/CardListView.h"
#include "catalog/ui/CatalogDrag.h"
#include "catalog/ui/ImageListModel.h"
#include "catalog/ui/RecycleBinModel.h"
#include "firebird/RowSet.h"
#include "station/TDBModule.h"
#include "base/Translation.h"

#include <QCoreApplication>
#include <QDragEnterEvent>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>

#include <cmath>

namespace {
// At most this many unreadable files are named in the one message after a load.
constexpr int listedFailures = 20;
} // namespace

PicturePanel::PicturePanel(TDBModule& db, QWidget* parent) : QWidget(parent), m_db(db)
{
    setObjectName(QStringLiteral("picturePanel"));
    setAcceptDrops(true);
    // Hidden when the Jobs tab is laid out: without a minimum the splitter would open it
    // with no width at all.
    setMinimumWidth(280);

    m_pages = new QTabWidget;
    m_pages->setObjectName(QStringLiteral("picturePages"));
    m_pages->addTab(buildImagesPage(), _("Images"));
    // Tab indices follow the Page enum (Images 0, Repository 1), which openOn and currentPage rely
    // on.
    m_pages->addTab(buildRepositoryPage(), _("Repository"));

    auto* empty = new QPushButton(_("empty"));
    empty->setObjectName(QStringLiteral("btnEmpty"));
    auto* close = new QPushButton(_("close"));
    close->setObjectName(QStringLiteral("btnClosePanel"));
    empty->setToolTip(_("Images: clear the list of pictures; Repository: delete every entry of the recycle bin"));
    close->setToolTip(_("close the picture panel"));
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(empty);
    buttons->addStretch(1);
    buttons->addWidget(close);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_pages, 1);
    layout->addLayout(buttons);

    connect(empty, &QPushButton::clicked, this, &PicturePanel::emptyClick);
    connect(close, &QPushButton::clicked, this, &PicturePanel::closePanel);
    setVisible(false);
}

QWidget* PicturePanel::buildImagesPage()
{
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("pageImages"));
    m_folder = new QLineEdit;
    m_folder->setObjectName(QStringLiteral("edImageFolder"));
    m_folder->setReadOnly(true);
    m_load = new QPushButton(_("load images"));
    m_load->setObjectName(QStringLiteral("btnLoadImages"));
    m_load->setToolTip(_("choose a folder and show its pictures"));
    m_progress = new QProgressBar;
    m_progress->setObjectName(QStringLiteral("pbLoading"));
    m_progress->setVisible(false);

    // The list model reads the module's image cache; LoadImageDirectory and ClearImageList replace
    // or clear that cache and then call reload.
    m_images = new ImageListModel(&m_db.imageCache(), this);
    m_imageView = new CardListView(CatalogDrag::pictureMime);
    m_imageView->setObjectName(QStringLiteral("lvImages"));
    m_imageView->setModel(m_images);

    auto* top = new QHBoxLayout;
    top->addWidget(m_folder, 1);
    top->addWidget(m_load);
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->addLayout(top);
    layout->addWidget(m_progress);
    layout->addWidget(m_imageView, 1);
    connect(m_load, &QPushButton::clicked, this, &PicturePanel::LoadImageDirectory);
    return page;
}

QWidget* PicturePanel::buildRepositoryPage()
{
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("pageRepository"));
    m_bin = new RecycleBinModel(&m_db.qryPartGarbage(), &m_db.thumbnailCache(), this);
    // Drawing failures are reported while painting, so they are passed on to showLater.
    connect(m_bin, &RecycleBinModel::drawingFailed, this, &PicturePanel::showLater);
    m_binView = new CardListView(CatalogDrag::recycledMime);
    m_binView->setObjectName(QStringLiteral("lvRecycleBin"));
    m_binView->setModel(m_bin);
    // The recycle-bin cards keep a fixed width of 120; fitImageCards resizes only the image cards.
    m_binView->setCardWidth(120);
    m_binView->setContextMenuPolicy(Qt::CustomContextMenu);

    m_binPopup = new QMenu(this);
    m_binPopup->setObjectName(QStringLiteral("pmRecycleBin"));
    QAction* add = m_binPopup->addAction(_("add"));
    add->setObjectName(QStringLiteral("mnuRestore"));
    QAction* remove = m_binPopup->addAction(_("delete"));
    remove->setObjectName(QStringLiteral("mnuDeleteForGood"));
    connect(add, &QAction::triggered, this, [this] {
        // focusedRecycledPart returns 0 without a current card, and then no signal is sent.
        if (const int part = focusedRecycledPart())
            emit restoreRequested(part);
    });
    // DeleteFromRecycleBin itself ignores part 0.
    connect(remove, &QAction::triggered, this, [this] { DeleteFromRecycleBin(focusedRecycledPart()); });
    connect(m_binView, &QWidget::customContextMenuRequested, this, [this](const QPoint& pos) {
        const QModelIndex index = m_binView->indexAt(pos);
        // A right-click on a card makes it current first, so the popup's actions act on that card;
        // on empty space the previous current card stays.
        if (index.isValid())
            m_binView->setCurrentIndex(index);
        m_binPopup->popup(m_binView->viewport()->mapToGlobal(pos));
    });

    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->addWidget(m_binView, 1);
    return page;
}

void PicturePanel::openOn(Page page)
{
    m_pages->setCurrentIndex(page);
    // The bin is refreshed only when opening on Repository with its query closed and a connection;
    // an open query is shown as it stands.
    if (page == RepositoryPage && !m_db.qryPartGarbage().isOpen() && m_db.isConnected())
        m_db.RefreshRecycleBin();
    m_open = true;
    setVisible(true);
    // Once shown, the image cards are refitted to the viewport's size at this moment.
    fitImageCards();
}

void PicturePanel::closePanel()
{
    m_open = false;
    setVisible(false);
}

PicturePanel::Page PicturePanel::currentPage() const
{
    // Any index other than Repository counts as Images.
    return m_pages->currentIndex() == RepositoryPage ? RepositoryPage : ImagesPage;
}

QString PicturePanel::imageFolder() const
{
    return m_folder->text();
}

void PicturePanel::emptyClick()
{
    if (currentPage() == ImagesPage) {
        ClearImageList();
        return;
    }
    // Every entry goes for good: asked first, as every deletion of all rows is.
    const RowSet& bin = m_db.qryPartGarbage();
    // With the bin closed or empty there is nothing to ask about.
    if (!bin.isOpen() || bin.rowCount() == 0)
        return;
    if (m_db.prompt().confirmOkCancel(_("delete all?")))
        EmptyRecycleBin();
}

// ------------------------------------------------------------------ "Images"

void PicturePanel::LoadImageDirectory()
{
    m_pages->setCurrentIndex(ImagesPage);
    // The dialog starts at the current folder; an empty result (cancelled) leaves folder and list
    // untouched.
    const QString folder = m_db.prompt().chooseFolder(_("load images"), m_folder->text());
    if (folder.isEmpty())
        return;
    m_folder->setText(folder);
    // The old list goes before the scan, so a failed scan leaves an empty list under the new
    // folder name.
    ClearImageList();

    const ImageDirectory::ScanResult scan = ImageDirectory::scan(folder);
    if (!scan.ok) {
        m_db.prompt().showError(_("cannot find directory with images"));
        return;
    }
    m_imageFileList = scan.files;
    m_progress->setRange(0, int(scan.files.size()));
    m_progress->setValue(0);
    m_progress->setVisible(true);
    m_progress->raise();
    m_load->setEnabled(false);
    // The load runs in this call; the callback gets the count done so far and moves the progress
    // bar.
    ImageDirectory::LoadResult loaded =
        ImageDirectory::load(folder, scan.files, [this](int done, int) {
            m_progress->setValue(done);
            // The window keeps repainting; nothing the user does reaches it meanwhile.
            QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        });
    m_load->setEnabled(true);
    m_progress->setVisible(false);

    // The cache is replaced as a whole, and the file list is taken from the load result rather
    // than from the scan.
    m_db.imageCache() = std::move(loaded.pictures);
    m_imageFileList = loaded.files;
    m_images->reload();
    fitImageCards();
    if (!loaded.errors.isEmpty()) {
        // With 25 errors, the first 20 file lines are shown, followed by "...", in one message.
        QStringList lines = loaded.errors.mid(0, listedFailures);
        if (loaded.errors.size() > listedFailures)
            lines.append(QStringLiteral("..."));
        m_db.prompt().showError(lines.join(QLatin1Char('\n')));
    }
}

void PicturePanel::ClearImageList()
{
    // The cache, the file list and the view are emptied together so they stay in step.
    m_db.imageCache().clear();
    m_imageFileList.clear();
    m_images->reload();
}

void PicturePanel::forgetPictures()
{
    m_folder->clear();
    ClearImageList();
}

void PicturePanel::fitImageCards()
{
    // With no images the card width stays as it is, which also avoids dividing by zero.
    const int n = m_images->rowCount();
    if (n == 0)
        return;
    const QSize client = m_imageView->viewport()->size();
    // The cards share 80% of the viewport's area: a 400×300 viewport with 10 images gives sqrt(0.8
    // × 120000 / 10) = sqrt(9600) ≈ 97.98, so width 97.
    const double width = std::sqrt(0.8 * client.width() * client.height() / n);
    m_imageView->setCardWidth(int(std::trunc(width)));
}

void PicturePanel::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // The cards are refitted on every resize of the panel.
    fitImageCards();
}

// ------------------------------------------------------------------ "Repository"

int PicturePanel::focusedRecycledPart() const
{
    const QModelIndex index = m_binView->currentIndex();
    // 0 stands for no focused card, which callers check before acting.
    return index.isValid() ? m_bin->partAt(index.row()) : 0;
}

void PicturePanel::DeleteFromRecycleBin(int part)
{
    if (part == 0)
        return;
    const CatalogOutcome outcome = CatalogCommands::DeleteFromRecycleBin(m_db, part);
    // Only a non-empty message from the command is reported; otherwise it passes silently.
    if (!outcome.message.isEmpty())
        m_db.prompt().showError(outcome.message);
}

void PicturePanel::EmptyRecycleBin()
{
    const CatalogOutcome outcome = CatalogCommands::EmptyRecycleBin(m_db);
    if (!outcome.message.isEmpty())
        m_db.prompt().showError(outcome.message);
}

void PicturePanel::showLater(const QString& text)
{
    // Not from inside painting: the message box waits for the event loop.
    QTimer::singleShot(0, this, [this, text] { m_db.prompt().showError(text); });
}

// ------------------------------------------------------------------ dropping cards

void PicturePanel::dragEnterEvent(QDragEnterEvent* event)
{
    // Card drags are accepted only while the panel is open on Repository; images and recycled
    // entries are not.
    if (showsRecycleBin() && CatalogDrag::carries(event->mimeData(), CatalogDrag::cardMime))
        event->acceptProposedAction();
}

void PicturePanel::dragMoveEvent(QDragMoveEvent* event)
{
    if (showsRecycleBin() && CatalogDrag::carries(event->mimeData(), CatalogDrag::cardMime))
        event->acceptProposedAction();
    else
        event->ignore();
}

void PicturePanel::dropEvent(QDropEvent* event)
{
    if (!showsRecycleBin() || !CatalogDrag::carries(event->mimeData(), CatalogDrag::cardMime))
        return;
    // A payload that does not give a part number is accepted as 0 but sends no signal.
    const int part = CatalogDrag::valueOf(event->mimeData(), CatalogDrag::cardMime).toInt();
    event->acceptProposedAction();
    if (part != 0)
        emit cardDropped(part);
}
