#include "catalog/FamilyContent.h"

#include "firebird/FbError.h"
#include "firebird/FbStatement.h"
#include "firebird/RowSet.h"
#include "station/TDBModule.h"

#include <QHash>

namespace FamilyContent {

namespace {

bool jobNode(const QVariant& node)
{
    return node.isNull() || node.toInt() != 0;
}

// The rows of the open content data set, without members.
QVector<FamilyContentRow> contentRows(RowSet& ds)
{
    QVector<FamilyContentRow> rows;
    ds.fetchAll();
    for (int i = 0; i < ds.rowCount(); ++i) {
        FamilyContentRow row;
        row.part = ds.valueAt(i, QStringLiteral("PART")).toInt();
        row.seq = ds.valueAt(i, QStringLiteral("SEQ")).toInt();
        row.name = ds.valueAt(i, QStringLiteral("SHORT")).toString();
        row.isJob = jobNode(ds.valueAt(i, QStringLiteral("NODE")));
        rows.append(row);
    }
    return rows;
}

} // namespace

void Number(QVector<FamilyContentRow>& rows)
{
    int counter = 0;
    for (FamilyContentRow& row : rows) {
        row.number = ++counter;
        for (FamilyMember& member : row.members)
            member.number = ++counter;
    }
}

QVector<FamilyContentRow> Read(TDBModule& db, int family)
{
    QVector<FamilyContentRow> rows;
    // A removed empty group changes the content; it is read once more then (a group
    // cannot become empty by that, so the second pass removes nothing).
    for (int pass = 0; pass < 2; ++pass) {
        if (!db.OpenFamilyMembers(family) || family == 0)
            return {};
        rows = contentRows(db.qryFamGroup());
        // The members of every group of the content, in one query.
        QHash<int, QVector<FamilyMember>> members;
        bool readable = true;
        try {
            FbStatement& st = db.prepared(QStringLiteral(
                "select S.ROOT, P.PART, P.SHORT, P.NODE from PARTGROUP G join SEQPART S on S.ROOT = G.PART "
                "join PART P on P.PART = S.PART where G.GENERIC = ? order by S.ROOT, S.SEQ"));
            st.setInt(0, family);
            st.execute();
            while (st.fetch()) {
                FamilyMember member;
                member.part = st.integer(1);
                member.name = st.text(2);
                member.isJob = st.isNull(3) || st.integer(3) != 0;
                members[st.integer(0)].append(member);
            }
        } catch (const FbError& error) {
            db.showError(error.text());
            readable = false;
        }
        bool removed = false;
        for (FamilyContentRow& row : rows) {
            if (row.isJob || !readable)
                continue;
            row.members = members.value(row.part);
            if (row.members.isEmpty())
                removed = db.ChangePartSeqInFamily(family, row.part, 0) || removed;
        }
        if (!removed)
            break;
    }
    Number(rows);
    return rows;
}

AddResult Add(TDBModule& db, int family, int part, const QString& name, int* position, QString* error)
{
    if (family == 0)
        return AddResult::NoFamily;
    if (name.trimmed().isEmpty())
        return AddResult::NameMissing;
    RowSet& ds = db.qryFamGroup();
    int highest = 0;
    try {
        ds.fetchAll();
        for (int i = 0; i < ds.rowCount(); ++i) {
            if (ds.valueAt(i, QStringLiteral("PART")).toInt() == part)
                return AddResult::AlreadyThere;
            highest = qMax(highest, ds.valueAt(i, QStringLiteral("SEQ")).toInt());
        }
        ds.append();
        ds.setValue(QStringLiteral("GENERIC"), family);
        ds.setValue(QStringLiteral("PART"), part);
        ds.setValue(QStringLiteral("SEQ"), highest + 1);
        ds.post();
    } catch (const FbError& e) {
        try {
            ds.cancel();
        } catch (const FbError&) {
        }
        if (error)
            *error = e.text();
        return AddResult::Failed;
    }
    if (position)
        *position = highest + 1;
    return AddResult::Added;
}

bool Clear(TDBModule& db, QString* error)
{
    RowSet& ds = db.qryFamGroup();
    try {
        if (!ds.isOpen())
            return true;
        ds.fetchAll();
        while (ds.rowCount() > 0) {
            ds.setCurrentRow(0);
            ds.remove();
        }
        return true;
    } catch (const FbError& e) {
        if (error)
            *error = e.text();
        return false;
    }
}

} // namespace FamilyContent
