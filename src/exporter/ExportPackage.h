#pragma once

#include <QString>
#include <functional>

class FbConnection;
class FbTransaction;

// The export package of the database as it is now: a folder in the folder "export" beside
// the database, named after the save stamp (table IDENT, PackageName), holding
//   station.fbk  a backup made by the engine (restorable with gbak -c),
//   station.json the readable description of the configuration (StationDescription) with the
//                digest of the database's content (ContentDigest) and what is wrong in its
//                rows (StationFindings),
//   stationcheck.txt  what the station check found, when a check is set (setStationCheck),
//   SHA256SUMS   the checksums of the others, in the form sha256sum -c reads.
// Before a new package is written, what changed since the newest package in the folder
// (StationDiff) is logged.
// The package is written under a temporary name and renamed when complete, so a folder with
// a package's name is always a whole package. A package of the stamp whose content digest is
// the database's is not written again; when the content differs (another program committed,
// or a save could not store its stamp), the next revision of that stamp is written. Description
// and backup are each read in one snapshot (the description while the engine makes the
// backup); should a save come between them (the stamp changed), the package is made again.
class ExportPackage
{
public:
    using Log = std::function<void(const QString& line)>;

    static inline const QString backupFileName = QStringLiteral("station.fbk");
    static inline const QString descriptionFileName = QStringLiteral("station.json");
    static inline const QString checksumFileName = QStringLiteral("SHA256SUMS");
    static inline const QString stationCheckFileName = QStringLiteral("stationcheck.txt");

    ExportPackage(const QString& databaseName, const QString& user, const QString& password,
                  const QString& codePage);

    // The folder "export" beside the database file.
    QString exportFolder() const;
    // The name of the first package folder of a stamp (PackageName::ofStamp).
    static QString folderName(const QString& stamp);
    // The station check whose text is written into the package (run in the snapshot of the
    // description); none by default.
    using StationCheckText = std::function<QString(FbTransaction& snapshot)>;
    void setStationCheck(StationCheckText check) { m_stationCheck = std::move(check); }
    // The heading's name of the database in the text of what changed.
    static inline const QString databaseNow = QStringLiteral("the database");

    // The key of the content digest in the description (ContentDigest::of).
    static inline const QString contentDigestKey = QStringLiteral("contentDigestXxh3");
    // The key under which packages written before recorded the SHA-256 form of the digest
    // (ContentDigest::sha256Of).
    static inline const QString sha256ContentDigestKey = QStringLiteral("contentDigest");
    // The key of the list of findings in the description (StationFindings).
    static inline const QString findingsKey = QStringLiteral("findings");
    // The content digest a package recorded, in the form it recorded; empty when it has none.
    struct RecordedDigest
    {
        QString value;
        bool sha256 = false; // the earlier form
    };
    static RecordedDigest recordedContentDigest(const QString& packageFolder);

    struct Result
    {
        QString folder; // the package folder
        QString stamp;
        bool written = false; // false: it existed already, with the database's content
    };
    // Writes the package of the database's last save, or finds it written. Throws ExportError
    // and FbError.
    Result write(const Log& log) const;

private:
    bool writeOnce(FbConnection& connection, const QString& stamp, const QString& partial, const Log& log) const;
    QString readStamp(FbConnection& connection) const; // throws ExportError when there is none
    QString readContentDigest(FbConnection& connection, bool sha256) const;

    QString m_databaseName;
    QString m_user;
    QString m_password;
    QString m_codePage;
    StationCheckText m_stationCheck;
};
