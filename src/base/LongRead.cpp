/*
 * Keeps one process-wide State behind every LongRead scope. The outermost constructor resets it
 * and starts the clock, tickInScope uses the two timers to choose between started() and
 * progress(), and the outermost destructor reports finished().
 */
#include "base/LongRead.h"

int LongRead::s_depth = 0;

namespace {

struct State
{
    LongRead::Listener* listener = nullptr;
    QString text;
    QElapsedTimer sinceStart;
    QElapsedTimer sinceRepaint;
    qint64 ticks = 0;
    bool shown = false;
    bool inListener = false;
};

State& state()
{
    static State s;
    return s;
}

// The listener runs; a tick it causes is not passed on.
template<typename Call>
void tell(State& s, Call call)
{
    s.inListener = true;
    try {
        call(*s.listener);
    } catch (...) {
        s.inListener = false;
        throw;
    }
    s.inListener = false;
}

} // namespace

LongRead::LongRead(const QString& text)
{
    State& s = state();
    // Only the outermost scope resets the text, count and clock; inner scopes only raise the
    // depth.
    if (s_depth++ > 0)
        return;
    s.text = text;
    s.ticks = 0;
    s.shown = false;
    s.sinceStart.start();
}

LongRead::~LongRead()
{
    if (--s_depth > 0)
        return;
    State& s = state();
    if (s.shown && s.listener && !s.inListener) {
        s.inListener = true;
        s.listener->finished();
        s.inListener = false;
    }
    s.shown = false;
}

void LongRead::tickInScope()
{
    State& s = state();
    ++s.ticks;
    if (!s.listener || s.inListener)
        return;
    if (!s.shown) {
        if (s.sinceStart.elapsed() < delayMs)
            return;
        s.shown = true;
        s.sinceRepaint.start();
        tell(s, [&s](Listener& l) { l.started(s.text); });
        return;
    }
    if (s.sinceRepaint.elapsed() < repaintMs)
        return;
    s.sinceRepaint.restart();
    tell(s, [&s](Listener& l) { l.progress(s.ticks); });
}

void LongRead::setListener(Listener* listener)
{
    state().listener = listener;
}

LongRead::Listener* LongRead::listener()
{
    return state().listener;
}
