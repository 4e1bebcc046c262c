#pragma once

#include <QDialog>
#include <QStringList>
#include <functional>

class QLabel;
class QLineEdit;
class QPushButton;

// The one place where the display name of a new or copied catalog entry is accepted.
// A proposal that already meets the rules is accepted without showing the dialog.
class TNameDialogForm : public QDialog
{
    Q_OBJECT
public:
    using Finder = std::function<int(const QString&)>;

    explicit TNameDialogForm(QWidget* parent = nullptr);

    // How the catalog is asked whether a name is taken (the entry's id or 0).
    void setFinder(Finder finder) { m_finder = std::move(finder); }

    // The accepted (trimmed) name, or an empty text when the user cancelled.
    QString AskEntryName(const QString& proposal, const QStringList* taken = nullptr);

    QString errorText() const;
    QLineEdit* nameField() const { return m_name; }
    QPushButton* acceptButton() const { return m_accept; }
    QPushButton* cancelButton() const { return m_cancel; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool runAcceptanceTest();

    Finder m_finder;
    const QStringList* m_taken = nullptr;
    QLabel* m_error = nullptr;
    QLineEdit* m_name = nullptr;
    QPushButton* m_accept = nullptr;
    QPushButton* m_cancel = nullptr;
};
