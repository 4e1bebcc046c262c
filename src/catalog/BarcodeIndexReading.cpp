// BarcodeIndex: reading families, models, content and masks from the station database.
#include "catalog/BarcodeIndex.h"

#include "firebird/FbStatement.h"
#include "station/TDBModule.h"

namespace {

// GENERIC 0 is no family: the readers take it for "every family".
constexpr int everyFamily = 0;

// `sql` for every family, or with `condition` (which compares with one parameter) for one.
QString scoped(const QString& sql, const QString& condition, int family)
{
    // Example: for family 12 the condition is appended and bindFamily() binds 12; for every family
    // neither happens, so the statement has no parameter.
    return family == everyFamily ? sql : sql + condition;
}

void bindFamily(FbStatement& st, int family)
{
    if (family != everyFamily)
        st.setInt(0, family);
}

bool jobNode(const FbStatement& st, int column)
{
    // Only a NODE of 0 marks a group; NULL or any other value counts as a job.
    return st.isNull(column) || st.integer(column) != 0;
}

// The content rows of the families, without their members.
struct ContentRead
{
    QHash<int, QVector<FamilyContentRow>> rows; // family -> rows in SEQ order
    QSet<int> groups;                           // PART of every group row
};

ContentRead readContentRows(TDBModule& db, int family)
{
    ContentRead read;
    // The family condition must come before "order by", so scoped() runs on the select and where
    // part only.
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
        // Groups are collected so that readMembers() can ask for their members.
        if (!row.isJob)
            read.groups.insert(row.part);
        // Rows are keyed by their GENERIC column, which splits the every-family read into
        // families.
        read.rows[st.integer(0)].append(row);
    }
    return read;
}

// The direct members of the groups, in their order. For every family the whole link table
// is read once; for one family each of its few groups is asked for.
QHash<int, QVector<FamilyMember>> readMembers(TDBModule& db, const QSet<int>& groups, int family)
{
    QHash<int, QVector<FamilyMember>> members;
    // Content without groups needs no member query.
    if (groups.isEmpty())
        return members;
    const auto add = [&members](const FbStatement& st) {
        FamilyMember member;
        member.part = st.integer(1);
        member.name = st.text(2);
        member.isJob = jobNode(st, 3);
        members[st.integer(0)].append(member);
    };
    // One pass over the link table, kept only for groups seen in the content; ordering by ROOT,
    // then SEQ, keeps each group's members in order.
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
    // One prepared statement, executed once per group of the family; it is closed after each group
    // before the next binding.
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

// The families are built in a local hash and swapped in at the end, so a throw part way leaves
// m_families as it was.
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
            // Models of a GENERIC without an FT_FAMILIES row are skipped.
            const auto family = families.find(st.integer(0));
            if (family != families.end())
                family->models.append(Model{st.integer(1), st.text(2), st.text(3)});
        }
    }
    // One query reads every family's mask rows; a family without rows gets an empty list.
    const QHash<int, QVector<MaskRow>> masks = readMasks(db, everyFamily);
    for (auto family = families.begin(); family != families.end(); ++family)
        family->maskRows = masks.value(family.key());
    // Sets each family's entries and gives its masks to them.
    readContent(db, families, everyFamily);
    m_families.swap(families);
}

void BarcodeIndex::readNames(TDBModule& db)
{
    QHash<int, QString> names;
    FbStatement st(db.taGraficInterface(), QStringLiteral("select GENERIC, NAME from FT_FAMILIES"));
    st.execute();
    while (st.fetch())
        names.insert(st.integer(0), st.text(1));
    // Families that are no longer listed are erased; the rest take their current name.
    for (auto family = m_families.begin(); family != m_families.end();) {
        if (names.contains(family.key())) {
            family->name = names.value(family.key());
            ++family;
        } else {
            family = m_families.erase(family);
        }
    }
    // Families not in the index yet are marked here and read by readFamily() in the same
    // readMarked() pass.
    for (auto name = names.cbegin(); name != names.cend(); ++name)
        if (!m_families.contains(name.key()))
            m_staleFamilies.insert(name.key()); // a new family (or a copy) brings its rows
}

void BarcodeIndex::readFamily(TDBModule& db, int generic)
{
    QHash<int, Family> one;
    {
        FbStatement st(db.taGraficInterface(), QStringLiteral("select NAME from FT_FAMILIES where GENERIC = ?"));
        st.setInt(0, generic);
        st.execute();
        // No FT_FAMILIES row means the family is gone, so it leaves the index.
        if (!st.fetch()) {
            m_families.remove(generic);
            return;
        }
        one[generic].name = st.text(0);
    }
    one[generic].models = readModels(db, generic);
    one[generic].maskRows = readMasks(db, generic).value(generic);
    readContent(db, one, generic);
    // The whole family is replaced, so nothing from its old state remains.
    m_families.insert(generic, one.value(generic));
}

QVector<BarcodeIndex::Model> BarcodeIndex::readModels(TDBModule& db, int family)
{
    QVector<Model> models;
    FbStatement st(db.taGraficInterface(), QStringLiteral("select TOTALTYP, NAME, BARCODE from TOTALTYP where GENERIC = ?"));
    st.setInt(0, family);
    st.execute();
    while (st.fetch())
        models.append(Model{st.integer(0), st.text(1), st.text(2)});
    return models;
}

// With family 0 every PARTCODE row is read, grouped by GENERIC.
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

// The part comes from the argument, so only SEQ and CODE are read.
QVector<BarcodeIndex::MaskRow> BarcodeIndex::readMasks(TDBModule& db, int family, int part)
{
    QVector<MaskRow> masks;
    FbStatement st(db.taGraficInterface(), QStringLiteral("select SEQ, CODE from PARTCODE where PART = ? and GENERIC = ?"));
    st.setInt(0, part);
    st.setInt(1, family);
    st.execute();
    while (st.fetch())
        masks.append(MaskRow{part, st.integer(0), st.text(1)});
    return masks;
}

// The content of the families in `families`: of every family, or of the one `family`
// names. The families change only once everything was read.
void BarcodeIndex::readContent(TDBModule& db, QHash<int, Family>& families, int family)
{
    // The content rows are read first because their group parts pick the members to read.
    const ContentRead content = readContentRows(db, family);
    const QHash<int, QVector<FamilyMember>> members = readMembers(db, content.groups, family);
    // Every family in the hash gets entries; one without content rows gets none, and so no masks.
    for (auto it = families.begin(); it != families.end(); ++it) {
        QVector<FamilyContentRow> rows = content.rows.value(it.key());
        for (FamilyContentRow& row : rows)
            if (!row.isJob)
                row.members = members.value(row.part);
        setEntries(*it, rows);
    }
}
