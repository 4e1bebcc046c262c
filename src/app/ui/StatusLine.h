#pragma once

#include <QObject>
#include <QString>
#include <QTime>

class QLabel;
class QStatusBar;

// The lasting part of the main window's status line: which database is open (a file, or a
// database on a server), whether changes are pending and when they were last saved. The
// outcome of an export is shown beside it as the status line's message.
class StatusLine : public QObject
{
    Q_OBJECT
public:
    explicit StatusLine(QStatusBar& bar);

    // `name` as the connection holds it; empty when no database is open.
    void showDatabase(const QString& name);
    void showPending(bool pending);
    // "saved 11:25"; with a job's name, the save of that job.
    void showSaved(const QTime& at, const QString& jobName = QString());

    // The text shown for a connection name: "Database file: <path>" or
    // "Database on server <host>: <path>".
    static QString databaseText(const QString& name);

private:
    QLabel* m_database = nullptr;
    QLabel* m_pending = nullptr;
    QLabel* m_saved = nullptr;
    bool m_open = false;
};
