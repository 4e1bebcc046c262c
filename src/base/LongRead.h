#pragma once

#include <QElapsedTimer>
#include <QString>

// A read that may take long (a big job, a big catalog level, the SQL window's full fetch,
// above all through a slow network) runs inside a LongRead scope naming what it reads. The
// database layer calls tick() as it executes statements and fetches rows; once a scope has
// run for `delayMs`, the listener the program installed is told to show the text and, from
// then on, every few ticks, to keep the windows painted. Without a listener, or before the
// delay, a tick costs a clock reading.
//
// Scopes nest: the outermost one's text is shown. Ticks that arrive while the listener is
// at work (a repaint that reads) are not passed on.
class LongRead
{
public:
    class Listener
    {
    public:
        virtual ~Listener() = default;
        // The read has run for the delay: show `text`.
        virtual void started(const QString& text) = 0;
        // The read goes on (`rows` statements and rows so far): let the windows repaint.
        virtual void progress(qint64 rows) = 0;
        // The read ended (only after started()).
        virtual void finished() = 0;
    };

    static constexpr int delayMs = 500;
    // How often, at most, a shown read lets the windows repaint.
    static constexpr int repaintMs = 50;

    explicit LongRead(const QString& text);
    ~LongRead();
    LongRead(const LongRead&) = delete;
    LongRead& operator=(const LongRead&) = delete;

    // Called by the database layer for every statement executed and every row fetched.
    static void tick()
    {
        if (s_depth > 0)
            tickInScope();
    }

    // The listener of the program (none: nothing is shown). Not owned.
    static void setListener(Listener* listener);
    static Listener* listener();

private:
    static void tickInScope();

    static int s_depth;
};
