#pragma once

#include "catalog/BarcodeIndex.h"

#include <QWidget>

#include <functional>

class BarcodeMaskDelegate;
class BarcodeStatusLine;
class QLabel;
class QLineEdit;
class QTreeWidget;
class QTreeWidgetItem;
class RowSet;
class TDBModule;

// The barcode test of the Families tab: the planner types or scans a code, and the list
// shows every model whose mask selects it (with its family) and, for those families, the
// content entries whose own masks select it, each with its running number. The scanned
// code heads the list so that every mask stands character under character beneath it. A
// code that selects no model, or more than one (the station could not decide), says so.
//
// The test follows the data: edits in the model and barcode grids, changes of a family's
// content, families added, renamed or deleted, and another database are read again before
// the next test; returning to the tab reads the families' content again (entries renamed,
// regrouped or deleted on the Jobs tab).
class BarcodeTester : public QWidget
{
    Q_OBJECT
public:
    // What an item of the list is, stored in its first column (KindRole).
    enum class RowKind { Code, Model, Section, Entry, Nothing };
    static constexpr int KindRole = Qt::UserRole + 1;
    // The family (GENERIC) of a model or entry row, stored in its first column.
    static constexpr int FamilyRole = Qt::UserRole + 2;

    explicit BarcodeTester(TDBModule& db, QWidget* parent = nullptr);

    QLineEdit* codeField() const { return m_code; }
    QLabel* statusLabel() const { return m_status; }
    QTreeWidget* resultList() const { return m_list; }
    const BarcodeTestResult& result() const { return m_result; }

    // Tests the code in the field against the masks, reading first what changed.
    void retest();
    // The family focused on the tab: the list brings the rows of that family to the front
    // (its model row becomes the current one).
    void setFocusedFamily(int generic);

protected:
    void showEvent(QShowEvent* event) override;

private:
    // Calls `changed` on every change of `rows` (with `resets`, also when they are opened
    // or closed) and tests again afterwards.
    void follow(RowSet& rows, bool resets, const std::function<void(RowSet&)>& changed);
    static int familyOf(const RowSet& rows);
    void scheduleRetest();
    void showResult(const QString& code, const BarcodeTestResult& result);
    void setStatus(const QString& text, bool warning);
    void resizeHeaderSections();
    void followFocusedFamily();
    QTreeWidgetItem* sectionItem(const QString& text, bool quiet) const;

    TDBModule& m_db;
    BarcodeIndex m_index;
    BarcodeTestResult m_result;
    bool m_retestPending = false;
    bool m_statusWarning = false;
    QLineEdit* m_code = nullptr;
    BarcodeStatusLine* m_statusLine = nullptr;
    QLabel* m_status = nullptr;
    QTreeWidget* m_list = nullptr;
    QTreeWidgetItem* m_codeItem = nullptr;
    BarcodeMaskDelegate* m_masks = nullptr;
    int m_focusedFamily = 0;
};
