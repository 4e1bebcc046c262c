#pragma once

#include <QStringList>
#include <QWidget>

class CardListView;
class ImageListModel;
class QLineEdit;
class QMenu;
class QProgressBar;
class QPushButton;
class QTabWidget;
class RecycleBinModel;
class TDBModule;

// The panel at the right of the Jobs tab: the page "Images" with the pictures of a folder,
// from which a picture is dragged onto the card view to make a job, and the page
// "Repository" with the recycle bin. Closed (hidden) at start; the buttons "empty" (clears
// the shown page) and "close".
//
// What changes the current level is the Jobs tab's: the panel asks for it with
// restoreRequested() (the recycle bin's popup "add") and cardDropped() (a card of the
// current level dropped on the open recycle bin, to be cut from it).
class PicturePanel : public QWidget
{
    Q_OBJECT
public:
    enum Page { ImagesPage = 0, RepositoryPage = 1 };

    explicit PicturePanel(TDBModule& db, QWidget* parent = nullptr);

    void openOn(Page page);
    void closePanel();
    bool isOpen() const { return m_open; }
    Page currentPage() const;
    // Open and showing the recycle bin: the place where cards are dropped to be cut.
    bool showsRecycleBin() const { return isOpen() && currentPage() == RepositoryPage; }

    // --- "Images"
    void LoadImageDirectory();
    void ClearImageList();
    // Another database is opened: the picture cards, the file list and the folder go.
    void forgetPictures();
    const QStringList& imageFileList() const { return m_imageFileList; }
    QString imageFolder() const;

    // --- "Repository"
    void DeleteFromRecycleBin(int part);
    void EmptyRecycleBin();
    int focusedRecycledPart() const;

    CardListView* imageView() const { return m_imageView; }
    CardListView* recycleView() const { return m_binView; }
    QMenu* recyclePopup() const { return m_binPopup; }

signals:
    // The recycle bin's popup "add" on the focused recycle-bin card.
    void restoreRequested(int part);
    // A card of the current level was dropped on the open recycle bin.
    void cardDropped(int part);

protected:
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QWidget* buildImagesPage();
    QWidget* buildRepositoryPage();
    void emptyClick();
    void fitImageCards();
    void showLater(const QString& text);

    TDBModule& m_db;
    bool m_open = false;
    QTabWidget* m_pages = nullptr;
    QLineEdit* m_folder = nullptr;
    QPushButton* m_load = nullptr;
    QProgressBar* m_progress = nullptr;
    CardListView* m_imageView = nullptr;
    ImageListModel* m_images = nullptr;
    CardListView* m_binView = nullptr;
    RecycleBinModel* m_bin = nullptr;
    QMenu* m_binPopup = nullptr;
    QStringList m_imageFileList;
};
