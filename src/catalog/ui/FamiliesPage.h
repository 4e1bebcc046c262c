#pragma once

#include "station/CommandHistory.h"
#include "base/ui/TabPage.h"

#include <functional>

class BarcodeTester;
class BarcodeGrid;
class CatalogListView;
class FamilyContentModel;
class FamilyContentView;
class FamilyListView;
class ModelGrid;
class Prompt;
class QLabel;
class QPushButton;
class QToolButton;
class TDBModule;

// The Families tab: left the family list over the model grid, in the middle the family
// content over the barcode grid of the focused content entry, at the right the job
// catalog list from which entries are added to the focused family.
class FamiliesPage : public TabPage
{
    Q_OBJECT
public:
    FamiliesPage(TDBModule& db, Prompt& prompt, QWidget* parent = nullptr);

    // Opens a job in the job editor; connected by the application once the Jobs tab exists.
    void setEditJob(std::function<void(int part)> editJob) { m_editJob = std::move(editJob); }

    void postPendingEdits() override;
    void pageEntered() override;
    void databaseOpened() override;
    void catalogRestored() override;

    int currentFamily() const { return m_currentFamily; }
    // Shows the family with the focus on it; false when it is not listed.
    bool focusFamily(int generic);
    FamilyListView* familyList() const { return m_families; }
    ModelGrid* modelGrid() const { return m_models; }
    FamilyContentView* contentView() const { return m_contentView; }
    FamilyContentModel* contentModel() const { return m_content; }
    BarcodeGrid* barcodeGrid() const { return m_barcodes; }
    CatalogListView* catalogList() const { return m_catalog; }

    // Reads the content of the current family again and focuses the row with `focusSeq`
    // (FocusBySequence rule); without a number the focused entry stays focused if it can.
    void RefreshFamilyContent(int focusSeq = 0);
    void AddToFamily();
    void RemoveFromFamily();
    void ClearFamily();
    void MoveInFamily(int part, int targetSeq);
    void ExpandAll();
    void CollapseAll();

private:
    // Runs a command's database work as one step of the history; an error is shown.
    bool runCommand(const QString& text, const CommandHistory::Work& work);
    void familyChanged(int generic, const QString& name);
    void setCaptions(const QString& familyName);
    void contentFocusChanged();
    void catalogRowDropped(int part);
    void openJob(int part);

    TDBModule& m_db;
    Prompt& m_prompt;
    std::function<void(int)> m_editJob;
    int m_currentFamily = 0;
    FamilyListView* m_families = nullptr;
    ModelGrid* m_models = nullptr;
    FamilyContentModel* m_content = nullptr;
    FamilyContentView* m_contentView = nullptr;
    QLabel* m_contentCaption = nullptr;
    QPushButton* m_clear = nullptr;
    QPushButton* m_remove = nullptr;
    QToolButton* m_expand = nullptr;
    QToolButton* m_collapse = nullptr;
    BarcodeGrid* m_barcodes = nullptr;
    CatalogListView* m_catalog = nullptr;
    BarcodeTester* m_tester = nullptr;
};
