#pragma once

#include <QString>
#include <memory>

class QLockFile;

// Keeps a second copy of the editor from running on the same account: a lock named
// Velqon_Mutex in the user's runtime directory (the temporary directory when there is
// none). A lock left behind by a process that no longer runs is taken over.
class SingleInstanceGuard
{
public:
    SingleInstanceGuard();
    ~SingleInstanceGuard(); // releases the lock
    SingleInstanceGuard(const SingleInstanceGuard&) = delete;
    SingleInstanceGuard& operator=(const SingleInstanceGuard&) = delete;

    // True when this process now holds the guard, false when another copy holds it.
    bool claim();
    static QString lockPath();
    // Gives the guard up before the process ends without its destructors.
    void release();

private:
    std::unique_ptr<QLockFile> m_lock;
};
