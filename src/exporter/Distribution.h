#pragma once

#include <QList>
#include <QString>
#include <QStringList>

class IniFile;

// Copies an export package into the folders of the stations. Each station gets the package
// folder under its own name; the copy is written under a temporary name and renamed when
// complete and each of its files verified against the package's checksums, so a station never
// sees half a package. A station whose copy has the package's checksum list and whose every
// file verifies against it is not written again; any other copy of that name (another package,
// a file cut short or missing) is replaced. A station folder that does not exist is a failure: it is not made, because a
// missing folder usually means a share that is not mounted.
class Distribution
{
public:
    struct Station
    {
        int number = 0;  // n of key STATIONn
        QString folder;
    };
    struct Outcome
    {
        Station station;
        bool ok = false;
        QString message; // "copied", "already there", or the failure
    };

    // Keys STATION1, STATION2, ... of section DISTRIBUTE, in the order of their numbers; empty
    // values are left out, a relative folder is taken from `baseDir`.
    static QList<Station> stations(const IniFile& ini, const QString& baseDir);

    // Copies `packageFolder` into one station folder. Never throws.
    static Outcome copyTo(const QString& packageFolder, const Station& station);
};
