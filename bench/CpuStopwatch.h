#pragma once

#include <QElapsedTimer>

#include <time.h>

// Wall clock and this thread's processor time together. The machine is shared: the
// processor time of the measuring thread is what the work itself costs (the embedded engine
// runs the statements on the calling thread; nothing waits for the disk once the file is
// cached), the wall clock also counts the time other processes take.
class CpuStopwatch
{
public:
    CpuStopwatch() { restart(); }
    void restart()
    {
        m_wall.start();
        m_cpu = cpuNow();
    }
    double wallMs() const { return double(m_wall.nsecsElapsed()) / 1e6; }
    double cpuMs() const { return double(cpuNow() - m_cpu) / 1e6; }
    struct Times
    {
        double wall = 0;
        double cpu = 0;
    };
    Times times() const { return {wallMs(), cpuMs()}; }

private:
    static qint64 cpuNow()
    {
        timespec now{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
        return qint64(now.tv_sec) * 1000000000 + now.tv_nsec;
    }
    QElapsedTimer m_wall;
    qint64 m_cpu = 0;
};
