#pragma once

#include <QObject>

#include <functional>

class QSocketNotifier;

// SIGTERM (a desktop logout, `kill`), SIGINT and SIGHUP end the editor in order.
//
// Left alone, the client library takes these signals at the first attachment and shuts the
// engine down from its own thread: the connections go, and the program stays on screen with
// a dead database. A handler of the program's own, installed before the first attachment,
// keeps the signals with the program (the library then leaves them to it). The handler only
// writes the signal's number into a pipe; the event loop reads it and calls `onSignal` with
// the program whole, between two events.
class TerminationSignals : public QObject
{
public:
    // Installs the handlers; call once, after the application object exists and before any
    // database is opened.
    explicit TerminationSignals(std::function<void(int)> onSignal, QObject* parent = nullptr);
    ~TerminationSignals() override;

    void setHandler(std::function<void(int)> onSignal) { m_onSignal = std::move(onSignal); }

private:
    void readSignal();

    std::function<void(int)> m_onSignal;
    QSocketNotifier* m_notifier = nullptr;
};
