#pragma once

#include "base/ui/TabPage.h"
#include "catalog/UnreadablePictures.h"

#include <QString>
#include <functional>
#include <memory>

class CardModel;
class CardPictureFiles;
class CardPictureKeys;
class CardPixmapCache;
class CardView;
class Prompt;
class PropertyCard;
class QAction;
class QHBoxLayout;
class QLineEdit;
class QMenu;
class QMimeData;
class QPushButton;
class QSplitter;
class QToolButton;
class RowSet;
class TDBModule;
class TEditForm;
class TNameDialogForm;

// The Jobs tab: the cards of the current catalog level with the path line, the up button,
// "new group", "new job", "cut", the clipboard area, the property card and the slot of the
// picture panel; the commands that browse and change the catalog from here.
//
// The clipboard field, the picture panel and the recycle bin are widgets of their own: they
// replace the placeholders (setClipboardArea, setPicturePanel), follow the signals of the
// card popup and clipboardChanged, and call the operations below (a card dropped on the
// recycle bin: RemoveFromLevel(false) — the dragged card is the focused one).
class JobsPage : public TabPage
{
    Q_OBJECT
public:
    using EntryHook = std::function<void(int part)>;

    JobsPage(TDBModule& db, Prompt& prompt, TNameDialogForm& nameDialog, TEditForm& editForm,
             QWidget* parent = nullptr);
    ~JobsPage() override;

    // --- TabPage
    void postPendingEdits() override;
    void pageEntered() override;
    void databaseClosing() override;
    void databaseOpened() override;
    void closingWithChanges() override;
    void catalogRestored() override;

    // --- commands
    void OpenCatalogEntry();                       // the focused card: descend or EditJob
    // Opens the job in the job editor; with a bolt or an operation row, that one is focused.
    void EditJob(int part, int bolt = 0, int operationRow = -1);
    void TopLevelButtonClick();                    // ascend
    void AddNewGroupClick() { CreateCatalogEntry(-1, false); }
    void NewJobClick() { CreateCatalogEntry(-1, true); }
    // position -1: after the last entry; pictureName: the dropped picture (empty: none).
    void CreateCatalogEntry(int position, bool isJob, const QString& pictureName = QString());
    void RemoveFromLevel(bool cascade);            // the focused card
    void CutButtonClick();                         // "cut": RemoveFromLevel(true) on a job
    void FocusBySequence(int seq);
    // Moves the card of `part` onto the card in `targetRow` (-1: free space, the last place).
    void MoveCard(int part, int targetRow);
    // A drop on the card view: a card, a picture or a recycle-bin entry; targetRow -1 is
    // free space. Answers whether the data was of a kind the view takes.
    bool dropOnCardView(const QMimeData* data, int targetRow);
    // Links a recycle-bin entry at the first place of the current level and focuses it.
    void RestoreFromRecycleBin(int part);
    // The name check of both rename places: shows the refusal, answers whether to store.
    bool acceptNewName(const QString& name);
    // Renames the entry (a name already accepted) as one step of the history; the level is
    // read again, at once or, for a name entered in a card, once the editor has closed.
    bool renameEntry(int part, const QString& name, bool reloadLater = false);
    // Property card rows.
    void propertyNameEdited(const QString& text);
    void propertySeqEdited(const QString& text);
    void selectableEdited(bool on);
    void totalProcessingEdited(bool on);

    // --- state
    bool catalogChanged() const { return m_catalogChanged; }
    void setCatalogChanged() { m_catalogChanged = true; }
    QString pathText() const;
    int currentLevel() const; // id of the level shown (0: top)
    int focusedRow() const;   // -1 without a focused card
    int focusedPart() const;  // 0 without a focused card
    // Reloads the level (after a change made elsewhere) and focuses `part` when listed.
    void reloadLevel(int focusPart = 0);
    // The entry's picture changed: its card is drawn anew.
    void pictureChanged(int part);

    // --- clipboard: one remembered entry (0 = empty)
    int catalogClipboard() const { return m_clipboard; }
    int clipboardIsJob() const { return m_clipboardIsJob; }
    void setClipboard(int part, int isJob = 1);
    void clearClipboard() { setClipboard(0, 0); }

    // --- hook of the card popup's "copy to clipboard" (empty: the page remembers the card
    // itself); "copy" and "change image" are signals
    EntryHook copyToClipboardHook;

    // --- widgets
    CardView* cardView() const { return m_cards; }
    CardModel* cardModel() const { return m_model; }
    CardPixmapCache& cardPictures() const { return *m_pictures; }
    // The card pictures kept on disk (the planner's cache folder unless set otherwise) and
    // the keys of the stored pictures they are kept under.
    void setCardPictureFolder(const QString& folder, qint64 byteLimit);
    CardPictureKeys& cardPictureKeys() const { return *m_cardKeys; }
    PropertyCard* propertyCard() const { return m_properties; }
    QLineEdit* pathLine() const { return m_path; }
    QToolButton* upButton() const { return m_up; }
    // The card popup prepared for the card in `row` (the item "change image" only for jobs).
    QMenu* prepareCardPopup(int row);
    QMenu* cardPopup() const { return m_popup; }
    int popupPart() const { return m_popupPart; }
    QWidget* clipboardArea() const { return m_clipboardArea; }
    void setClipboardArea(QWidget* area);
    QWidget* picturePanel() const { return m_picturePanel; }
    void setPicturePanel(QWidget* panel);
    // Further buttons of the top bar go before the clipboard area.
    void addTopBarWidget(QWidget* widget);

signals:
    void clipboardChanged(int part);
    // The card popup's "copy" and "change image" on the card it was opened for.
    void copyRequested(int part);
    void changeImageRequested(int part);
    // The focused card changed (part 0: none); isJob: a job (an empty NODE counts as one).
    void focusedEntryChanged(int part, bool isJob);
    // Another database is about to be opened.
    void databaseSwitching();
    void entered();      // the tab was entered (the picture panel closes)
    void levelChanged(); // another level is shown
    // A job was saved in the job editor and committed with the checks of "save changes".
    void jobSaved(int part, const QString& name);

private:
    void buildLayout();
    void buildPopup();
    void showLevel();
    void showProperties();
    void levelRowChanged(int row);
    void viewRowChanged(int row);
    void rebuildMosaicIfChanged();
    void changeSeq(int part, int newSeq);
    void showDrawingFailure(const QString& text);
    void pictureUnreadable(int part, const QString& error);
    void showUnreadablePicturesLater();
    RowSet& level() const;

    TDBModule& m_db;
    Prompt& m_prompt;
    TNameDialogForm& m_nameDialog;
    TEditForm& m_editForm;
    std::unique_ptr<CardPixmapCache> m_pictures;
    std::unique_ptr<CardPictureKeys> m_cardKeys;
    std::unique_ptr<CardPictureFiles> m_cardFiles;
    CardModel* m_model = nullptr;
    CardView* m_cards = nullptr;
    PropertyCard* m_properties = nullptr;
    QToolButton* m_up = nullptr;
    QLineEdit* m_path = nullptr;
    QPushButton* m_newGroup = nullptr;
    QPushButton* m_newJob = nullptr;
    QToolButton* m_cut = nullptr;
    QHBoxLayout* m_topBar = nullptr;
    QWidget* m_clipboardArea = nullptr;
    QSplitter* m_body = nullptr;
    QWidget* m_picturePanel = nullptr;
    QMenu* m_popup = nullptr;
    QAction* m_popCopyToClipboard = nullptr;
    QAction* m_popCopy = nullptr;
    QAction* m_popChangeImage = nullptr;
    QAction* m_popCut = nullptr;
    int m_popupPart = 0;

    bool m_catalogChanged = false;
    int m_clipboard = 0;
    int m_clipboardIsJob = 0;
    bool m_syncing = false;
    QString m_lastDrawingFailure;
    UnreadablePictures m_unreadable;
    bool m_unreadableShowing = false;
};
