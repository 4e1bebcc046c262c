#pragma once

#include "catalog/FamilyContent.h"

#include <QHash>
#include <QSet>
#include <QString>
#include <QVector>

#include <vector>

class TDBModule;

// A model whose barcode mask selects a code.
struct BarcodeModelMatch
{
    int family = 0; // GENERIC
    QString familyName;
    int model = 0; // TOTALTYP
    QString modelName;
    QString mask;

    bool operator==(const BarcodeModelMatch& other) const = default;
};

// A content entry of a selected family (a content row or a member of a group row) whose
// own barcode mask selects the code.
struct BarcodeEntryMatch
{
    int family = 0;
    int part = 0;
    int number = 0; // the entry's running number in the family content
    QString name;
    bool isJob = true;
    int maskSeq = 0; // PARTCODE.SEQ
    QString mask;

    bool operator==(const BarcodeEntryMatch& other) const = default;
};

// What a scanned code selects: the models, ordered by family and model name, and the
// entries of their families, family after family in that order, each family's entries in
// content order.
struct BarcodeTestResult
{
    QVector<BarcodeModelMatch> models;
    QVector<BarcodeEntryMatch> entries;

    // More than one model: the station could not decide.
    bool ambiguous() const { return models.size() > 1; }
    bool operator==(const BarcodeTestResult& other) const = default;
};

// Every model mask and every entry mask of a station held in memory, so that a code is
// tested against all of them at the speed of typing. Parts that changed are marked and
// read again on the next refresh(); the rule itself is SchemaUpgrade::BarcodeMaskMatches.
//
// Models of a family that no longer exists are left out (the save check leaves them out
// too), and so are entry masks of entries that are not in the family's content.
class BarcodeIndex
{
public:
    // Everything is read again on the next refresh (another database, or changes made
    // elsewhere).
    void invalidateAll();
    // The models, content or entry masks of one family changed.
    void invalidateFamily(int family);
    // Families were added, renamed or deleted.
    void invalidateFamilyNames();
    // Catalog entries may have been renamed, regrouped or deleted (the models and masks
    // stay as they are).
    void invalidateContent();
    bool isStale() const { return m_allStale || m_namesStale || m_contentStale || !m_staleFamilies.isEmpty(); }

    // Reads what was marked. Throws FbError; what could not be read stays marked. Without
    // an open database the index is empty.
    void refresh(TDBModule& db);

    BarcodeTestResult match(const QString& code) const;

    int familyCount() const { return int(m_families.size()); }
    int modelCount() const;
    int entryMaskCount() const;

private:
    struct Model
    {
        int id = 0;
        QString name;
        QString mask;
    };
    struct Entry
    {
        int part = 0;
        int number = 0;
        QString name;
        bool isJob = true;
    };
    struct EntryMask
    {
        int entry = 0; // index into Family::entries
        int seq = 0;
        QString mask;
    };
    // A PARTCODE row as read.
    struct MaskRow
    {
        int part = 0;
        int seq = 0;
        QString code;
    };
    struct Family
    {
        QString name;
        QVector<Model> models;
        QVector<MaskRow> maskRows; // as read, whatever entry they belong to
        QVector<Entry> entries;    // content order
        QVector<EntryMask> masks;  // of the entries: in their order, then SEQ
    };
    // One model mask in the index by length.
    struct ModelRef
    {
        QString mask;
        int family = 0;
        int model = 0; // index into Family::models
    };

    void readAll(TDBModule& db);
    void readNames(TDBModule& db);
    void readFamily(TDBModule& db, int family);
    static void readContent(TDBModule& db, QHash<int, Family>& families, int scope);
    static QHash<int, QVector<MaskRow>> readMasks(TDBModule& db, int family);
    static void setContent(Family& family, QVector<FamilyContentRow> rows);
    void rebuildModelIndex();

    QHash<int, Family> m_families;
    std::vector<std::vector<ModelRef>> m_modelsByLength;
    bool m_allStale = true;
    bool m_namesStale = false;
    bool m_contentStale = false;
    QSet<int> m_staleFamilies;
};
