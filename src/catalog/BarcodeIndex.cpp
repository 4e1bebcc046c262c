#include "catalog/BarcodeIndex.h"

#include "catalog/FamilyContent.h"
#include "firebird/FbStatement.h"
#include "station/SchemaUpgrade.h"
#include "station/TDBModule.h"

#include <QMultiHash>

#include <algorithm>

namespace {

// GENERIC 0 is no family: the readers take it for "every family".
constexpr int everyFamily = 0;

// `sql` for every family, or with `condition` (which compares with one parameter) for one.
QString scoped(const QString& sql, const QString& condition, int family)
{
    return family == everyFamily ? sql : sql + condition;
}

void bindFamily(FbStatement& st, int family)
{
    if (family != everyFamily)
        st.setInt(0, family);
}

bool jobNode(const FbStatement& st, int column)
{
    return st.isNull(column) || st.integer(column) != 0;
}

// A family's content rows with their entries, read from the database.
struct ContentRead
{
    QHash<int, QVector<FamilyContentRow>> rows; // family -> rows in SEQ order
    QSet<int> groups;                           // PART of every group row
};

ContentRead readContentRows(TDBModule& db, int family)
{
    ContentRead read;
    FbStatement st(db.taGraficInterface(),
                   scoped(QStringLiteral("select G.GENERIC, G.PART, G.SEQ, P.SHORT, P.NODE from PARTGROUP G, PART P "
                                         "where P.PART = G.PART"),
                          QStringLiteral(" and G.GENERIC = ?"), family)
                       + QStringLiteral(" order by G.GENERIC, G.SEQ"));
    bindFamily(st, family);
    st.execute();
    while (st.fetch()) {
        FamilyContentRow row;
        row.part = st.integer(1);
        row.seq = st.integer(2);
        row.name = st.text(3);
        row.isJob = jobNode(st, 4);
        if (!row.isJob)
            read.groups.insert(row.part);
        read.rows[st.integer(0)].append(row);
    }
    return read;
}

// The direct members of the groups, in their order. For every family the whole link table
// is read once; for one family each of its few groups is asked for.
QHash<int, QVector<FamilyMember>> readMembers(TDBModule& db, const QSet<int>& groups, int family)
{
    QHash<int, QVector<FamilyMember>> members;
    if (groups.isEmpty())
        return members;
    const auto add = [&members](const FbStatement& st) {
        FamilyMember member;
        member.part = st.integer(1);
        member.name = st.text(2);
        member.isJob = jobNode(st, 3);
        members[st.integer(0)].append(member);
    };
    if (family == everyFamily) {
        FbStatement st(db.taGraficInterface(),
                       QStringLiteral("select S.ROOT, P.PART, P.SHORT, P.NODE from SEQPART S, PART P "
                                      "where P.PART = S.PART order by S.ROOT, S.SEQ"));
        st.execute();
        while (st.fetch())
            if (groups.contains(st.integer(0)))
                add(st);
        return members;
    }
    FbStatement st(db.taGraficInterface(),
                   QStringLiteral("select S.ROOT, P.PART, P.SHORT, P.NODE from SEQPART S, PART P "
                                  "where S.ROOT = ? and P.PART = S.PART order by S.SEQ"));
    for (int group : groups) {
        st.setInt(0, group);
        st.execute();
        while (st.fetch())
            add(st);
        st.close();
    }
    return members;
}

} // namespace

QHash<int, QVector<BarcodeIndex::MaskRow>> BarcodeIndex::readMasks(TDBModule& db, int family)
{
    QHash<int, QVector<MaskRow>> masks;
    FbStatement st(db.taGraficInterface(), scoped(QStringLiteral("select GENERIC, PART, SEQ, CODE from PARTCODE"),
                                                  QStringLiteral(" where GENERIC = ?"), family));
    bindFamily(st, family);
    st.execute();
    while (st.fetch())
        masks[st.integer(0)].append(MaskRow{st.integer(1), st.integer(2), st.text(3)});
    return masks;
}

void BarcodeIndex::invalidateAll()
{
    m_allStale = true;
}

void BarcodeIndex::invalidateFamily(int family)
{
    if (family != everyFamily)
        m_staleFamilies.insert(family);
}

void BarcodeIndex::invalidateFamilyNames()
{
    m_namesStale = true;
}

void BarcodeIndex::invalidateContent()
{
    m_contentStale = true;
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
    if (!db.isConnected()) {
        m_families.clear();
        m_modelsByLength.clear();
        m_allStale = true;
        m_namesStale = false;
        m_contentStale = false;
        m_staleFamilies.clear();
        return;
    }
    if (!isStale())
        return;
    if (m_allStale) {
        readAll(db);
        m_allStale = false;
        m_namesStale = false;
        m_contentStale = false;
        m_staleFamilies.clear();
    } else {
        if (m_namesStale) {
            readNames(db);
            m_namesStale = false;
        }
        const QSet<int> stale = m_staleFamilies;
        for (int family : stale) {
            readFamily(db, family);
            m_staleFamilies.remove(family);
        }
        if (m_contentStale) {
            readContent(db, m_families, everyFamily);
            m_contentStale = false;
        }
    }
    rebuildModelIndex();
}

void BarcodeIndex::readAll(TDBModule& db)
{
    QHash<int, Family> families;
    {
        FbStatement st(db.taGraficInterface(), QStringLiteral("select GENERIC, NAME from FT_FAMILIES"));
        st.execute();
        while (st.fetch())
            families[st.integer(0)].name = st.text(1);
    }
    {
        FbStatement st(db.taGraficInterface(), QStringLiteral("select GENERIC, TOTALTYP, NAME, BARCODE from TOTALTYP"));
        st.execute();
        while (st.fetch()) {
            const auto family = families.find(st.integer(0));
            if (family != families.end())
                family->models.append(Model{st.integer(1), st.text(2), st.text(3)});
        }
    }
    const QHash<int, QVector<MaskRow>> masks = readMasks(db, everyFamily);
    for (auto family = families.begin(); family != families.end(); ++family)
        family->maskRows = masks.value(family.key());
    readContent(db, families, everyFamily);
    m_families.swap(families);
}

// The content of the families in `families`: of every family, or of the one `scope` names.
// The families change only once everything was read.
void BarcodeIndex::readContent(TDBModule& db, QHash<int, Family>& families, int scope)
{
    const ContentRead content = readContentRows(db, scope);
    const QHash<int, QVector<FamilyMember>> members = readMembers(db, content.groups, scope);
    for (auto family = families.begin(); family != families.end(); ++family) {
        QVector<FamilyContentRow> rows = content.rows.value(family.key());
        for (FamilyContentRow& row : rows)
            if (!row.isJob)
                row.members = members.value(row.part);
        setContent(*family, rows);
    }
}

void BarcodeIndex::readNames(TDBModule& db)
{
    QHash<int, QString> names;
    FbStatement st(db.taGraficInterface(), QStringLiteral("select GENERIC, NAME from FT_FAMILIES"));
    st.execute();
    while (st.fetch())
        names.insert(st.integer(0), st.text(1));
    for (auto family = m_families.begin(); family != m_families.end();) {
        if (names.contains(family.key())) {
            family->name = names.value(family.key());
            ++family;
        } else {
            family = m_families.erase(family);
        }
    }
    for (auto name = names.cbegin(); name != names.cend(); ++name)
        if (!m_families.contains(name.key()))
            m_staleFamilies.insert(name.key()); // a new family (or a copy) brings its rows
}

void BarcodeIndex::readFamily(TDBModule& db, int generic)
{
    Family family;
    {
        FbStatement st(db.taGraficInterface(), QStringLiteral("select NAME from FT_FAMILIES where GENERIC = ?"));
        st.setInt(0, generic);
        st.execute();
        if (!st.fetch()) {
            m_families.remove(generic);
            return;
        }
        family.name = st.text(0);
    }
    {
        FbStatement st(db.taGraficInterface(),
                       QStringLiteral("select TOTALTYP, NAME, BARCODE from TOTALTYP where GENERIC = ?"));
        st.setInt(0, generic);
        st.execute();
        while (st.fetch())
            family.models.append(Model{st.integer(0), st.text(1), st.text(2)});
    }
    family.maskRows = readMasks(db, generic).value(generic);
    QHash<int, Family> one{{generic, family}};
    readContent(db, one, generic);
    m_families.insert(generic, one.value(generic));
}

// The entries in the order and with the numbers of the family content (a group without
// members leaves the family when the content is shown, so it is not counted), and the
// family's masks given to their entries.
void BarcodeIndex::setContent(Family& family, QVector<FamilyContentRow> rows)
{
    rows.removeIf([](const FamilyContentRow& row) { return !row.isJob && row.members.isEmpty(); });
    FamilyContent::Number(rows);
    family.entries.clear();
    QMultiHash<int, int> entriesOfPart;
    const auto add = [&](int part, int number, const QString& name, bool isJob) {
        entriesOfPart.insert(part, int(family.entries.size()));
        family.entries.append(Entry{part, number, name, isJob});
    };
    for (const FamilyContentRow& row : rows) {
        add(row.part, row.number, row.name, row.isJob);
        for (const FamilyMember& member : row.members)
            add(member.part, member.number, member.name, member.isJob);
    }
    family.masks.clear();
    for (const MaskRow& mask : family.maskRows)
        for (auto entry = entriesOfPart.constFind(mask.part); entry != entriesOfPart.cend() && entry.key() == mask.part;
             ++entry)
            family.masks.append(EntryMask{entry.value(), mask.seq, mask.code});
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
    if (length == 0 || length >= m_modelsByLength.size())
        return result;
    for (const ModelRef& ref : m_modelsByLength[length]) {
        if (!SchemaUpgrade::BarcodeMaskMatches(ref.mask, code))
            continue;
        const Family& family = *m_families.constFind(ref.family);
        const Model& model = family.models.at(ref.model);
        result.models.append(BarcodeModelMatch{ref.family, family.name, model.id, model.name, model.mask});
    }
    std::sort(result.models.begin(), result.models.end(), [](const BarcodeModelMatch& a, const BarcodeModelMatch& b) {
        if (const int c = a.familyName.compare(b.familyName, Qt::CaseInsensitive))
            return c < 0;
        if (a.family != b.family)
            return a.family < b.family;
        if (const int c = a.modelName.compare(b.modelName, Qt::CaseInsensitive))
            return c < 0;
        return a.model < b.model;
    });
    int previous = everyFamily;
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
