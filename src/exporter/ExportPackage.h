#pragma once

#include <QString>
#include <functional>

// The export package of one save of a station database: a folder in the folder "export"
// beside the database, named after the save stamp (table IDENT), holding
//   station.fbk  a backup made by the engine (restorable with gbak -c),
//   station.json the readable description of the configuration (StationDescription),
//   SHA256SUMS   the checksums of both, in the form sha256sum -c reads.
// The package is written under a temporary name and renamed when complete, so a folder with
// the stamp's name is always a whole package; a package whose folder exists is not written
// again. Description and backup are each read in one snapshot (the description while the
// engine makes the backup); should a save come between them (the stamp changed), the package
// is made again.
class ExportPackage
{
public:
    using Log = std::function<void(const QString& line)>;

    static inline const QString backupFileName = QStringLiteral("station.fbk");
    static inline const QString descriptionFileName = QStringLiteral("station.json");
    static inline const QString checksumFileName = QStringLiteral("SHA256SUMS");

    ExportPackage(const QString& databaseName, const QString& user, const QString& password,
                  const QString& codePage);

    // The folder "export" beside the database file.
    QString exportFolder() const;
    // The package folder's name for a stamp: letters and digits kept, every run of other
    // characters one '-'.
    static QString folderName(const QString& stamp);

    struct Result
    {
        QString folder; // the package folder
        QString stamp;
        bool written = false; // false: it existed already
    };
    // Writes the package of the database's last save, or finds it written. Throws ExportError
    // and FbError.
    Result write(const Log& log) const;

private:
    bool writeOnce(const QString& stamp, const QString& partial, const Log& log) const;
    QString readStamp() const;

    QString m_databaseName;
    QString m_user;
    QString m_password;
    QString m_codePage;
};
