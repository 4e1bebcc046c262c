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
// tested against all of them at the speed of typing. What changed is marked and read again
// on the next refresh(), as narrowly as the mark says; the rule itself is
// SchemaUpgrade::BarcodeMaskMatches.
//
// Models of a family that no longer exists are left out (the save check leaves them out
// too), and so are entry masks of entries that are not in the family's content.
class BarcodeIndex
{
public:
    // Everything is read again on the next refresh (another database).
    void invalidateAll();
    // Everything of one family (a new family, a copy).
    void invalidateFamily(int family);
    // The models of one family were edited.
    void invalidateModels(int family);
    // The masks of one entry within one family were edited.
    void invalidateEntryMasks(int family, int part);
    // The content of one family changed (entries added, removed or moved).
    void invalidateFamilyContent(int family);
    // Families were added, renamed or deleted.
    void invalidateFamilyNames();
    // Catalog entries may have been renamed, regrouped or deleted: the content of every
    // family is read again (the models and masks stay as they are).
    void invalidateContent();
    bool isStale() const;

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
        QVector<MaskRow> maskRows; // every mask of the family, whatever entry it belongs to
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

    // Reading (BarcodeIndexReading.cpp). A family of 0 means every family.
    void readAll(TDBModule& db);
    void readNames(TDBModule& db);
    void readFamily(TDBModule& db, int family);
    static QVector<Model> readModels(TDBModule& db, int family);
    static QHash<int, QVector<MaskRow>> readMasks(TDBModule& db, int family);
    static QVector<MaskRow> readMasks(TDBModule& db, int family, int part);
    static void readContent(TDBModule& db, QHash<int, Family>& families, int family);

    void readMarked(TDBModule& db);
    static void setEntries(Family& family, QVector<FamilyContentRow> rows);
    static void assignMasks(Family& family);
    void rebuildModelIndex();

    QHash<int, Family> m_families;
    std::vector<std::vector<ModelRef>> m_modelsByLength;
    bool m_allStale = true;
    bool m_namesStale = false;
    bool m_contentStale = false; // of every family
    QSet<int> m_staleFamilies;
    QSet<int> m_staleModels;
    QSet<int> m_staleContent;
    QSet<QPair<int, int>> m_staleMasks; // (family, part)
};
