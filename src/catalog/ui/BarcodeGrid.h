#pragma once

#include <functional>

#include <QWidget>

class HintTableView;
class Prompt;
class QLabel;
class QToolButton;
class RowSetModel;
class TDBModule;

// The barcode masks of one content entry within the focused family (qryBarCode): column
// "barcode mask", a navigator to add and delete masks, the caption "barcode: " + the
// entry's name and the button "Hints to barcode mask".
class BarcodeGrid : public QWidget
{
    Q_OBJECT
public:
    BarcodeGrid(TDBModule& db, Prompt& prompt, QWidget* parent = nullptr);

    // Opens the masks of (part, family) unless they are open already; part 0 empties the grid.
    void showEntry(int part, int family, const QString& name);
    void postPendingEdits();
    HintTableView* view() const { return m_view; }
    QLabel* caption() const { return m_caption; }

    void AddBarcode();
    void DeleteBarcode();
    void ShowHints();

private:
    // Runs a command on the masks shown now as one step of the history.
    bool runOnEntry(const QString& text, const std::function<bool()>& work);
    TDBModule& m_db;
    Prompt& m_prompt;
    QLabel* m_caption = nullptr;
    HintTableView* m_view = nullptr;
    RowSetModel* m_model = nullptr;
    QToolButton* m_add = nullptr;
    QToolButton* m_delete = nullptr;
};
