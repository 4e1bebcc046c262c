#pragma once

#include <QWidget>

class QToolButton;

// The button row under a grid of the tools window: append, delete, post and cancel.
class GridNavigator : public QWidget
{
    Q_OBJECT
public:
    explicit GridNavigator(const QString& namePrefix, QWidget* parent = nullptr);

    QToolButton* appendButton() const { return m_append; }
    QToolButton* deleteButton() const { return m_delete; }
    QToolButton* postButton() const { return m_post; }
    QToolButton* cancelButton() const { return m_cancel; }

signals:
    void appendClicked();
    void deleteClicked();
    void postClicked();
    void cancelClicked();

private:
    QToolButton* m_append;
    QToolButton* m_delete;
    QToolButton* m_post;
    QToolButton* m_cancel;
};
