/*
 * Lists the picture files of a folder and loads them into standard pictures in parallel. load
 * groups the file names by key in order of first appearance. Pool threads then claim whole groups
 * through a shared atomic counter, so each group is touched by one thread only and needs no lock.
 * Meanwhile the calling thread polls a shared count of files done every 40 ms for the progress
 * callback. Once every thread has finished, it gathers the pictures, the errors in file order and
 * the names that did not fail.
 */
#include "pictures/ImageDirectory.h"

#include "pictures/PictureGeometry.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QThread>
#include <QThreadPool>

#include <algorithm>
#include <atomic>
#include <vector>

namespace ImageDirectory {

bool isPictureFileName(const QString& fileName)
{
    // Compared lower-cased, so "A.JPG" counts, while ".jpeg" does not.
    const QString suffix = QFileInfo(fileName).suffix().toLower();
    return suffix == QLatin1String("bmp") || suffix == QLatin1String("jpg") || suffix == QLatin1String("png");
}

QString pictureKey(const QString& fileName)
{
    // completeBaseName drops only the last extension: "a.b.png" gives "a.b", the same key as
    // "a.b.jpg".
    return QFileInfo(fileName).completeBaseName();
}

ScanResult scan(const QString& folder)
{
    ScanResult result;
    const QFileInfo info(folder);
    // A folder without read and execute permission cannot be listed, so ok stays false.
    if (folder.isEmpty() || !info.isDir() || !info.isReadable() || !info.isExecutable())
        return result;
    const QDir dir(folder);
    // Directories are not listed at all, whatever their names.
    const QStringList names = dir.entryList(QDir::Files | QDir::Hidden, QDir::Name);
    result.ok = true;
    for (const QString& name : names)
        if (isPictureFileName(name))
            result.files.append(name);
    return result;
}

namespace {

// The files of one key, in the order found; the first that gives a picture wins.
struct KeyGroup
{
    QString key;
    QList<int> fileIndexes;
    QImage picture;
    QList<QPair<int, QString>> failures; // file index, error text
};

} // namespace

LoadResult load(const QString& folder, const QStringList& files, const Progress& progress)
{
    std::vector<KeyGroup> groups;
    {
        QHash<QString, int> groupOfKey;
        // Groups follow the first appearance of their key, and each group's file indexes ascend.
        for (int i = 0; i < files.size(); ++i) {
            const QString key = pictureKey(files.at(i));
            const auto found = groupOfKey.constFind(key);
            if (found != groupOfKey.constEnd()) {
                groups[size_t(found.value())].fileIndexes.append(i);
            } else {
                groupOfKey.insert(key, int(groups.size()));
                groups.push_back(KeyGroup{key, {i}, {}, {}});
            }
        }
    }

    const QDir dir(folder);
    const int total = int(files.size());
    // Threads claim groups through nextGroup; filesDone is only read for progress.
    std::atomic<int> nextGroup{0};
    std::atomic<int> filesDone{0};
    auto worker = [&] {
        for (;;) {
            const int g = nextGroup.fetch_add(1);
            if (g >= int(groups.size()))
                return;
            KeyGroup& group = groups[size_t(g)];
            for (int index : group.fileIndexes) {
                // Once a file of the group has given a picture the rest are not read, but they are
                // still counted done, so progress reaches total.
                if (group.picture.isNull()) {
                    QString error;
                    group.picture = LoadPictureFile(dir.filePath(files.at(index)), &error);
                    if (group.picture.isNull())
                        group.failures.append({index, error});
                }
                filesDone.fetch_add(1);
            }
        }
    };

    QThreadPool pool;
    // No more threads than groups, and at least one even when there are no groups.
    const int threads = std::max(1, std::min(QThread::idealThreadCount(), int(groups.size())));
    pool.setMaxThreadCount(threads);
    for (int t = 0; t < threads; ++t)
        pool.start(worker);
    if (progress)
        progress(0, total);
    // Only the calling thread calls progress, between waits of at most 40 ms.
    while (!pool.waitForDone(40)) {
        if (progress)
            progress(filesDone.load(), total);
    }
    if (progress)
        progress(total, total);

    LoadResult result;
    QList<QPair<int, QString>> failures;
    for (KeyGroup& group : groups) {
        if (!group.picture.isNull())
            result.pictures.insert(group.key, group.picture);
        failures.append(group.failures);
    }
    // Sorted by file index, so the errors follow the order of files whatever order the threads
    // finished in.
    std::sort(failures.begin(), failures.end(),
              [](const QPair<int, QString>& a, const QPair<int, QString>& b) { return a.first < b.first; });
    QList<bool> failed(files.size(), false);
    for (const auto& failure : failures) {
        // A failed file is dropped from result.files, while a file skipped because an earlier file
        // of its key gave a picture stays.
        failed[failure.first] = true;
        result.errors.append(failure.second);
    }
    for (int i = 0; i < files.size(); ++i)
        if (!failed.at(i))
            result.files.append(files.at(i));
    return result;
}

} // namespace ImageDirectory
