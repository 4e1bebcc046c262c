#pragma once

#include <QSet>
#include <QString>

class TDBModule;

// Brings an opened station database to the level the editor needs (property tables,
// added columns, its own procedures, built-in tool types), removes rows that point at
// nothing, and holds the checks of every save (unique tool names, overlapping barcode
// masks) and the save stamp.
class SchemaUpgrade
{
public:
    explicit SchemaUpgrade(TDBModule& db) : m_db(db) {}

    // The whole upgrade and clean-up, ending with a save, which commits them together. Errors
    // propagate (the open then fails as a corrupted database and rolls everything back).
    void VerifyAndCleanDatabase();

    bool TableExists(const QString& table);
    bool ColumnExists(const QString& table, const QString& column);
    bool ProcedureExists(const QString& procedure);
    // Whether the procedure exists with the body of `ddl` (a CREATE OR ALTER text) and the
    // parameters "NAME:direction:field type:character length;..." (inputs, then outputs).
    bool ProcedureAsExpected(const QString& procedure, const QString& ddl, const QString& parameters);
    void AddIntegerColumn(const QString& table, const QString& column, int defaultValue);
    void AddVarcharColumn(const QString& table, const QString& column, int length,
                          const QString& defaultText = QString());
    void CreatePropertyTables();
    void CreateLookupIndexes();
    void UpgradeColumns();
    void InstallProcedures();
    void SeedToolTypes();
    void CleanUp();
    void RemoveOrphanFamilyMembers();

    // Save checks.
    bool CheckUniqueToolNames();
    // The overlapping pairs of model masks as the warning lists them (empty when none).
    QString CheckIdenticalBarcodes();
    static bool BarcodeMasksOverlap(const QString& a, const QString& b);
    // Whether a scanned code is one the mask selects: the same length, and at every
    // position the same character (case as stored) or a wildcard ('_' or '?') in the mask.
    // The code's own '?' and '_' are plain characters.
    static bool BarcodeMaskMatches(const QString& mask, const QString& code);
    bool StampDatabaseGuid();
    // The stamp text: local short date, a blank, long time.
    static QString stampText();
    // Where GUID.txt goes for a connection name (a leading server address removed).
    static QString guidFilePath(const QString& databaseName);

private:
    TDBModule& m_db;
    QSet<QString> m_createdTables; // by CreatePropertyTables in this run
};
