/*
 * Holds every family's models and entry masks in memory and matches scanned codes against them.
 * The invalidate calls only record marks. refresh() then reads everything or just what was marked,
 * and rebuilds the index of model masks by length. match() uses that index to find the models and
 * then tests the chosen families' entry masks. The readers live in BarcodeIndexReading.cpp. A
 * change becomes visible to match() only after an invalidate call is followed by refresh().
 */
#include "catalog/BarcodeIndex.h"

#include "station/SchemaUpgrade.h"
#include "station/TDBModule.h"

#include <QMultiHash>

#include <algorithm>

void BarcodeIndex::invalidateAll()
{
    m_allStale = true;
}

void BarcodeIndex::invalidateFamily(int family)
{
    // GENERIC 0 is no family, so a mark for 0 is dropped rather than kept.
    if (family != 0)
        m_staleFamilies.insert(family);
}

void BarcodeIndex::invalidateModels(int family)
{
    if (family != 0)
        m_staleModels.insert(family);
}

void BarcodeIndex::invalidateEntryMasks(int family, int part)
{
    // A mark needs both a family and a part; a 0 in either drops it.
    if (family != 0 && part != 0)
        m_staleMasks.insert({family, part});
}

void BarcodeIndex::invalidateFamilyContent(int family)
{
    if (family != 0)
        m_staleContent.insert(family);
}

void BarcodeIndex::invalidateFamilyNames()
{
    m_namesStale = true;
}

void BarcodeIndex::invalidateContent()
{
    m_contentStale = true;
}

bool BarcodeIndex::isStale() const
{
    return m_allStale || m_namesStale || m_contentStale || !m_staleFamilies.isEmpty() || !m_staleModels.isEmpty()
        || !m_staleContent.isEmpty() || !m_staleMasks.isEmpty();
}

int BarcodeIndex::modelCount() const
{
    int count = 0;
    for (const Family& family : m_families)
        count += int(family.models.size());
    return count;
}

int BarcodeIndex::entryMaskCount() const
{
    int count = 0;
    for (const Family& family : m_families)
        count += int(family.masks.size());
    return count;
}

void BarcodeIndex::refresh(TDBModule& db)
{
    // Without a connection the index is emptied and every narrow mark dropped, but m_allStale is
    // set so the next connected refresh reads everything.
    if (!db.isConnected()) {
        m_families.clear();
        m_modelsByLength.clear();
        m_namesStale = m_contentStale = false;
        m_staleFamilies.clear();
        m_staleModels.clear();
        m_staleContent.clear();
        m_staleMasks.clear();
        m_allStale = true;
        return;
    }
    // Nothing marked: the index, including the model index by length, is kept as it is.
    if (!isStale())
        return;
    // A full read covers every narrower mark, so they are cleared only after readAll() returned;
    // if it throws, m_allStale stays true and the next refresh tries again.
    if (m_allStale) {
        readAll(db);
        m_namesStale = m_contentStale = false;
        m_staleFamilies.clear();
        m_staleModels.clear();
        m_staleContent.clear();
        m_staleMasks.clear();
        m_allStale = false;
    } else {
        readMarked(db);
    }
    // ModelRef keeps indices into Family::models, which any reread may shift or drop, so the
    // length index is rebuilt after every read.
    rebuildModelIndex();
}

// Each mark is cleared once what it names was read.
void BarcodeIndex::readMarked(TDBModule& db)
{
    // Names come first because readNames() adds new families to m_staleFamilies, which the next
    // loop then reads in the same pass.
    if (m_namesStale) {
        readNames(db);
        m_namesStale = false;
    }
    // The loop walks a copy because it removes marks as it goes; a throw leaves the unread marks
    // in place.
    for (int family : QSet<int>(m_staleFamilies)) {
        readFamily(db, family);
        m_staleFamilies.remove(family);
    }
    for (int family : QSet<int>(m_staleModels)) {
        // A family not in the index drops its mark without a read; if it is new, readFamily()
        // brings its models.
        if (m_families.contains(family))
            m_families[family].models = readModels(db, family);
        m_staleModels.remove(family);
    }
    for (const QPair<int, int>& mark : QSet<QPair<int, int>>(m_staleMasks)) {
        const auto family = m_families.find(mark.first);
        if (family != m_families.end()) {
            // Only the marked part's rows are read again; the family's rows of other parts are
            // kept. Example: rows of parts 5 and 7 with mark (F, 5) become the new rows of 5 plus
            // the old rows of 7.
            QVector<MaskRow> rows = readMasks(db, mark.first, mark.second);
            for (const MaskRow& row : std::as_const(family->maskRows))
                if (row.part != mark.second)
                    rows.append(row);
            family->maskRows = rows;
            assignMasks(*family);
        }
        m_staleMasks.remove(mark);
    }
    for (int family : QSet<int>(m_staleContent)) {
        if (m_families.contains(family)) {
            // readContent() fills every family in the hash it is given, so a one-entry copy limits
            // it to this family; the result is written back.
            QHash<int, Family> one{{family, m_families.value(family)}};
            readContent(db, one, family);
            m_families.insert(family, one.value(family));
        }
        m_staleContent.remove(family);
    }
    // The all-families read comes last, so its result stands over any per-family content read
    // above.
    if (m_contentStale) {
        readContent(db, m_families, 0);
        m_contentStale = false;
    }
}

// The entries in the order and with the numbers of the family content (a group without
// members leaves the family when the content is shown, so it is not counted).
void BarcodeIndex::setEntries(Family& family, QVector<FamilyContentRow> rows)
{
    // The rows are dropped before numbering, so the numbers match the content as shown.
    rows.removeIf([](const FamilyContentRow& row) { return !row.isJob && row.members.isEmpty(); });
    FamilyContent::Number(rows);
    family.entries.clear();
    // The list is flattened: each content row is followed by its group members, which keep their
    // own numbers.
    for (const FamilyContentRow& row : rows) {
        family.entries.append(Entry{row.part, row.number, row.name, row.isJob});
        for (const FamilyMember& member : row.members)
            family.entries.append(Entry{member.part, member.number, member.name, member.isJob});
    }
    // Entry indices have changed, so the masks are given out again.
    assignMasks(family);
}

// The family's masks given to its entries (a part may be listed more than once).
void BarcodeIndex::assignMasks(Family& family)
{
    // A part can sit at several entries, for example as a row and as a group member; each of them
    // gets its own copy of the part's masks. Mask rows of parts with no entry give nothing.
    QMultiHash<int, int> entriesOfPart;
    for (int i = 0; i < family.entries.size(); ++i)
        entriesOfPart.insert(family.entries.at(i).part, i);
    family.masks.clear();
    for (const MaskRow& mask : std::as_const(family.maskRows))
        for (auto entry = entriesOfPart.constFind(mask.part); entry != entriesOfPart.cend() && entry.key() == mask.part;
             ++entry)
            family.masks.append(EntryMask{entry.value(), mask.seq, mask.code});
    // Ordered by entry, then by SEQ, so match() reports entries in content order.
    std::sort(family.masks.begin(), family.masks.end(), [](const EntryMask& a, const EntryMask& b) {
        return a.entry != b.entry ? a.entry < b.entry : a.seq < b.seq;
    });
}

void BarcodeIndex::rebuildModelIndex()
{
    m_modelsByLength.clear();
    for (auto family = m_families.cbegin(); family != m_families.cend(); ++family) {
        const QVector<Model>& models = family->models;
        for (int i = 0; i < models.size(); ++i) {
            // Buckets by mask length, since match() only tries masks whose length equals the
            // code's. Example: an 8-character mask grows the vector to 9 and goes into bucket 8.
            const size_t length = size_t(models.at(i).mask.size());
            if (m_modelsByLength.size() <= length)
                m_modelsByLength.resize(length + 1);
            m_modelsByLength[length].push_back(ModelRef{models.at(i).mask, family.key(), i});
        }
    }
}

BarcodeTestResult BarcodeIndex::match(const QString& code) const
{
    BarcodeTestResult result;
    const size_t length = size_t(code.size());
    // An empty code, or one longer than every mask, has no bucket and matches nothing.
    if (length == 0 || length >= m_modelsByLength.size())
        return result;
    for (const ModelRef& ref : m_modelsByLength[length]) {
        if (!SchemaUpgrade::BarcodeMaskMatches(ref.mask, code))
            continue;
        // Every ref was built from m_families in the last rebuild, so the lookup finds its family.
        const Family& family = *m_families.constFind(ref.family);
        const Model& model = family.models.at(ref.model);
        result.models.append(BarcodeModelMatch{ref.family, family.name, model.id, model.name, model.mask});
    }
    // Ordered by family name without case, then by id so that families with the same name stay
    // apart, then by model name, then by id.
    std::sort(result.models.begin(), result.models.end(), [](const BarcodeModelMatch& a, const BarcodeModelMatch& b) {
        if (const int c = a.familyName.compare(b.familyName, Qt::CaseInsensitive))
            return c < 0;
        if (a.family != b.family)
            return a.family < b.family;
        if (const int c = a.modelName.compare(b.modelName, Qt::CaseInsensitive))
            return c < 0;
        return a.model < b.model;
    });
    // The sort puts a family's models next to each other, so comparing with the previous family
    // adds each family's entries once.
    int previous = 0; // no family
    for (const BarcodeModelMatch& model : result.models) {
        if (model.family == previous)
            continue;
        previous = model.family;
        const Family& family = *m_families.constFind(model.family);
        for (const EntryMask& mask : family.masks) {
            if (!SchemaUpgrade::BarcodeMaskMatches(mask.mask, code))
                continue;
            const Entry& entry = family.entries.at(mask.entry);
            result.entries.append(
                BarcodeEntryMatch{model.family, entry.part, entry.number, entry.name, entry.isJob, mask.seq, mask.mask});
        }
    }
    return result;
}
