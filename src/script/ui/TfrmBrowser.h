#pragma once

#include <QDialog>
#include <QString>

#include <memory>

class FbStatement;
class LazyQueryModel;
class Prompt;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTableView;
class QTimer;
class ResultFilterModel;
class TDBModule;

// The SQL browser: runs a typed statement or a script file in the session's main
// transaction. Rows of a query are fetched as the grid scrolls.
class TfrmBrowser : public QDialog
{
    Q_OBJECT
public:
    TfrmBrowser(Prompt& prompt, TDBModule* db, QWidget* parent = nullptr);
    ~TfrmBrowser() override;

    void btnExecuteClick();
    // The typed text as sent: trailing blanks and one closing ';' removed.
    static QString typedStatement(const QString& input);
    void btnScriptClick();

    QString statusText() const;  // panel 1
    QString detailText() const;  // panel 2
    LazyQueryModel& model() const { return *m_model; }

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void runAsQuery(const QString& text, std::unique_ptr<FbStatement> query);
    void setStatus(const QString& state, const QString& detail);
    void showDetail();
    void showException(const QString& text);
    void updateFilterNotice();
    void fetchFailed(const QString& text);

    Prompt& m_prompt;
    TDBModule* m_db;
    QString m_lastQuery;
    QString m_detail; // panel 2's whole text
    bool m_openingQuery = false;
    QString m_openError;

    QPlainTextEdit* m_input = nullptr;
    QPushButton* m_execute = nullptr;
    QPushButton* m_query = nullptr;
    QPushButton* m_script = nullptr;
    QLineEdit* m_filter = nullptr;
    QLabel* m_filterNotice = nullptr;
    QTableView* m_grid = nullptr;
    QLabel* m_panel1 = nullptr;
    QLabel* m_panel2 = nullptr;
    LazyQueryModel* m_model = nullptr;
    ResultFilterModel* m_proxy = nullptr;
    QTimer* m_filterFetch = nullptr;
};
