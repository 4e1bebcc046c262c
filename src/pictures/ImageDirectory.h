#pragma once

#include <QImage>
#include <QMap>
#include <QString>
#include <QStringList>

#include <functional>

// The folder of picture files that the picture panel shows: which files it takes and how
// they become standard pictures.
namespace ImageDirectory {

// Whether a file name is a picture file by its lower-cased extension (.bmp, .jpg, .png).
bool isPictureFileName(const QString& fileName);

// The key of a picture file in the image cache: the name without its last extension.
QString pictureKey(const QString& fileName);

struct ScanResult
{
    bool ok = false;     // false: the folder could not be listed
    QStringList files;   // names (with extension, without folder) in the order found
};

// The picture files directly in `folder` (no subfolders; folders named like pictures are
// left out), in ascending order of their names.
ScanResult scan(const QString& folder);

struct LoadResult
{
    QMap<QString, QImage> pictures; // key -> standard picture
    QStringList files;              // the scanned names less those that gave no picture
    QStringList errors;             // one text per file that gave no picture, in file order
};

// Called on the calling thread while loading: how many files are done of how many. It may
// process events (the window keeps repainting).
using Progress = std::function<void(int done, int total)>;

// Loads `files` of `folder` with LoadPictureFile, on all cores. Of several files with the
// same key the first that gives a picture wins; later ones are not read. The pictures are
// the same as LoadPictureFile makes one at a time.
LoadResult load(const QString& folder, const QStringList& files, const Progress& progress = {});

} // namespace ImageDirectory
