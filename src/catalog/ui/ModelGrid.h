#pragma once

#include <functional>

#include <QWidget>

class HintTableView;
class Prompt;
class QLabel;
class QMenu;
class QToolButton;
class RowSetModel;
class TDBModule;

// The models of the focused family (qryTotalTyp): columns "model" and "barcode mask", a
// navigator whose '+' appends a model, the popup "new model" / "delete model" (also on
// the in-place editors) and the level caption "Family: " + the family's name.
class ModelGrid : public QWidget
{
    Q_OBJECT
public:
    ModelGrid(TDBModule& db, Prompt& prompt, QWidget* parent = nullptr);

    // The focused family changed: caption and models follow (0 when none is focused).
    void showFamily(int generic, const QString& name);
    void setFamilyName(const QString& name);
    void postPendingEdits();
    HintTableView* view() const { return m_view; }

    void NewModel();
    void DeleteModel();

private:
    TDBModule& m_db;
    Prompt& m_prompt;
    // Runs a command on the models of the family shown now as one step of the history.
    bool runOnFamily(const QString& text, const std::function<bool()>& work);

    int m_family = 0;
    QLabel* m_caption = nullptr;
    HintTableView* m_view = nullptr;
    RowSetModel* m_model = nullptr;
    QMenu* m_popup = nullptr;
    QToolButton* m_append = nullptr;
};
