#pragma once

#include <QObject>
#include <QString>

class QProcess;

// One run of the import program that the editor started and watches without waiting for it:
// when the program ends, finished() tells its outcome (ImportCommandLine::outcome). The
// program runs on when the editor ends first (release()); its log in the export folder then
// tells what it did.
class ImportRun : public QObject
{
    Q_OBJECT
public:
    // Starts the import program of `programDir` with the argument for `mode` and `databaseName`.
    // Answers the run, or nullptr with `error` the reason it could not start: ENOENT when the
    // file is missing, EACCES when it is not executable, -1 when the start failed otherwise.
    static ImportRun* start(const QString& programDir, const QString& mode, const QString& databaseName,
                            int& error, QObject* parent = nullptr);
    ~ImportRun() override;

    const QString& mode() const { return m_mode; }
    bool isRunning() const;
    // Lets the program go on alone: nothing is reported of it any more, and destroying this
    // object no longer ends it.
    void release();

signals:
    void finished(bool ok, const QString& outcome);

private:
    ImportRun(const QString& mode, QObject* parent);
    void ended();

    QString m_mode;
    QProcess* m_process = nullptr;
};
