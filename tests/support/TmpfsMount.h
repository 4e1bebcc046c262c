#pragma once

#include <QString>

// A small memory file system mounted on an empty folder for the life of the object: a disk
// that fills up after `kilobytes`, or one that cannot be written at all. Mounting needs root
// (CAP_SYS_ADMIN); failure() tells why it did not work, and the test then says it skipped.
class TmpfsMount
{
public:
    enum Mode { Writable, ReadOnly };

    TmpfsMount(const QString& folder, int kilobytes, Mode mode = Writable);
    ~TmpfsMount(); // unmounts
    TmpfsMount(const TmpfsMount&) = delete;
    TmpfsMount& operator=(const TmpfsMount&) = delete;

    bool isMounted() const { return m_mounted; }
    const QString& failure() const { return m_failure; }
    const QString& folder() const { return m_folder; }

private:
    QString m_folder;
    bool m_mounted = false;
    QString m_failure;
};
