#include "exporter/StationDescription.h"

#include "firebird/FbConnection.h"
#include "firebird/FbStatement.h"
#include "firebird/FbTransaction.h"
#include "firebird/TextCodec.h"
#include "station/CatalogNode.h"

#include <QMap>
#include <QVariant>
#include <algorithm>

StationDescription::StationDescription(FbTransaction& transaction)
    : m_transaction(transaction)
{
    FbStatement st(m_transaction, QStringLiteral("select trim(RDB$RELATION_NAME), trim(RDB$FIELD_NAME) "
                                                 "from RDB$RELATION_FIELDS where coalesce(RDB$SYSTEM_FLAG, 0) = 0"));
    st.execute();
    while (st.fetch())
        m_columns.insert(st.text(0).toUpper() + QLatin1Char('.') + st.text(1).toUpper());
}

bool StationDescription::hasTable(const QString& table) const
{
    const QString prefix = table.toUpper() + QLatin1Char('.');
    return std::any_of(m_columns.begin(), m_columns.end(), [&](const QString& c) { return c.startsWith(prefix); });
}

bool StationDescription::hasColumn(const QString& table, const QString& column) const
{
    return m_columns.contains(table.toUpper() + QLatin1Char('.') + column.toUpper());
}

QJsonValue StationDescription::value(const FbStatement& row, int column)
{
    const QVariant v = row.value(column);
    switch (v.typeId()) {
    case QMetaType::UnknownType: return QJsonValue(QJsonValue::Null);
    case QMetaType::Int:
    case QMetaType::Short: return v.toInt();
    case QMetaType::LongLong: return double(v.toLongLong());
    case QMetaType::Double:
    case QMetaType::Float: return v.toDouble();
    case QMetaType::Bool: return v.toBool();
    default: return v.toString();
    }
}

QString StationDescription::description(const FbStatement& row, int column) const
{
    return m_transaction.connection().codec().decodeMarked(row.blob(column));
}

QString StationDescription::stageName(int stage)
{
    switch (stage) {
    case -1: return QStringLiteral("pre-torque");
    case 0: return QStringLiteral("final torque");
    case 1: return QStringLiteral("check torque");
    default: return QString();
    }
}

QString StationDescription::stamp()
{
    FbStatement st(m_transaction, QStringLiteral("select GUID from IDENT"));
    st.execute();
    QString stamp;
    while (st.fetch() && stamp.isEmpty())
        stamp = st.text(0).trimmed();
    return stamp;
}

int StationDescription::identRowCount()
{
    FbStatement st(m_transaction, QStringLiteral("select count(*) from IDENT"));
    st.execute();
    return st.fetch() ? st.integer(0) : 0;
}

QJsonObject StationDescription::build(const QString& stamp, const QString& databaseFile)
{
    QJsonObject description;
    description.insert(QStringLiteral("formatVersion"), 1);
    description.insert(QStringLiteral("stamp"), stamp);
    description.insert(QStringLiteral("database"), databaseFile);
    description.insert(QStringLiteral("catalog"), catalog());
    description.insert(QStringLiteral("families"), families());
    description.insert(QStringLiteral("jobs"), jobs());
    description.insert(QStringLiteral("toolTypes"), toolTypes());
    description.insert(QStringLiteral("tools"), tools());
    return description;
}

namespace {

struct Entry
{
    QString name;
    QVariant node; // NODE as stored
};

struct Link
{
    int part = 0;
    int seq = 0;
    QJsonValue selectable;
};

QString kindOf(const QVariant& node)
{
    return CatalogNode::kindWord(CatalogNode::kindOf(node));
}

// An entry of unknown kind carries its NODE as stored.
void addKind(QJsonObject& object, const QVariant& node)
{
    object.insert(QStringLiteral("kind"), kindOf(node));
    if (CatalogNode::kindOf(node) == CatalogNode::Kind::Unknown)
        object.insert(QStringLiteral("node"), node.isNull() || !node.isValid() ? QJsonValue() : QJsonValue(node.toString()));
}

// One level of the tree below `root`; an entry already on the path is listed without its
// children again, so that a damaged catalog with a cycle still ends.
QJsonArray treeBelow(int root, const QMap<int, Entry>& entries, const QHash<int, QList<Link>>& links,
                     QList<int>& path)
{
    QJsonArray children;
    for (const Link& link : links.value(root)) {
        const Entry entry = entries.value(link.part);
        QJsonObject node;
        node.insert(QStringLiteral("part"), link.part);
        node.insert(QStringLiteral("name"), entry.name);
        addKind(node, entry.node);
        node.insert(QStringLiteral("position"), link.seq);
        node.insert(QStringLiteral("selectable"), link.selectable);
        if (CatalogNode::kindOf(entry.node) == CatalogNode::Kind::Group && !path.contains(link.part)) {
            path.append(link.part);
            node.insert(QStringLiteral("children"), treeBelow(link.part, entries, links, path));
            path.removeLast();
        }
        children.append(node);
    }
    return children;
}

} // namespace

QJsonObject StationDescription::catalog()
{
    QMap<int, Entry> entries;
    {
        FbStatement st(m_transaction, QStringLiteral("select PART, SHORT, NODE from PART order by PART"));
        st.execute();
        while (st.fetch())
            entries.insert(st.integer(0), Entry{st.text(1).trimmed(), st.value(2)});
    }
    QHash<int, QList<Link>> links;
    QSet<int> linked;
    {
        FbStatement st(m_transaction, QStringLiteral("select ROOT, PART, SEQ, TYP from SEQPART order by ROOT, SEQ, PART"));
        st.execute();
        while (st.fetch()) {
            links[st.integer(0)].append(Link{st.integer(1), st.integer(2), value(st, 3)});
            linked.insert(st.integer(1));
        }
    }
    QList<int> path{0};
    QJsonObject catalog;
    catalog.insert(QStringLiteral("tree"), treeBelow(0, entries, links, path));
    QJsonArray bin;
    for (auto it = entries.cbegin(); it != entries.cend(); ++it) {
        if (linked.contains(it.key()))
            continue;
        QJsonObject entry{{QStringLiteral("part"), it.key()}, {QStringLiteral("name"), it->name}};
        addKind(entry, it->node);
        bin.append(entry);
    }
    catalog.insert(QStringLiteral("recycleBin"), bin);
    return catalog;
}

QJsonArray StationDescription::families()
{
    QHash<int, QJsonArray> models;
    {
        FbStatement st(m_transaction, QStringLiteral("select GENERIC, TOTALTYP, NAME, BARCODE from TOTALTYP "
                                                     "order by GENERIC, TOTALTYP"));
        st.execute();
        while (st.fetch())
            models[st.integer(0)].append(QJsonObject{{QStringLiteral("model"), st.integer(1)},
                                                     {QStringLiteral("name"), st.text(2)},
                                                     {QStringLiteral("barcode"), value(st, 3)}});
    }
    QHash<QString, QJsonArray> masks; // "family/part"
    {
        FbStatement st(m_transaction, QStringLiteral("select GENERIC, PART, SEQ, CODE from PARTCODE "
                                                     "order by GENERIC, PART, SEQ"));
        st.execute();
        while (st.fetch())
            masks[QStringLiteral("%1/%2").arg(st.integer(0)).arg(st.integer(1))].append(
                QJsonObject{{QStringLiteral("position"), st.integer(2)}, {QStringLiteral("mask"), value(st, 3)}});
    }
    QHash<int, QJsonArray> members;
    {
        FbStatement st(m_transaction, QStringLiteral("select G.GENERIC, G.PART, G.SEQ, P.SHORT, P.NODE "
                                                     "from PARTGROUP G left join PART P on P.PART = G.PART "
                                                     "order by G.GENERIC, G.SEQ, G.PART"));
        st.execute();
        while (st.fetch()) {
            const int family = st.integer(0);
            const int part = st.integer(1);
            QJsonObject member{{QStringLiteral("part"), part},
                               {QStringLiteral("name"), st.text(3).trimmed()},
                               {QStringLiteral("position"), st.integer(2)},
                               {QStringLiteral("masks"), masks.value(QStringLiteral("%1/%2").arg(family).arg(part))}};
            addKind(member, st.value(4));
            members[family].append(member);
        }
    }
    QJsonArray families;
    FbStatement st(m_transaction, QStringLiteral("select GENERIC, NAME from FT_FAMILIES order by GENERIC"));
    st.execute();
    while (st.fetch()) {
        const int family = st.integer(0);
        families.append(QJsonObject{{QStringLiteral("family"), family},
                                    {QStringLiteral("name"), st.text(1)},
                                    {QStringLiteral("models"), models.value(family)},
                                    {QStringLiteral("members"), members.value(family)}});
    }
    return families;
}

QHash<int, QJsonObject> StationDescription::keyedProperties(const QString& table, const QString& keyColumn)
{
    QHash<int, QJsonObject> properties;
    if (!hasTable(table))
        return properties;
    // Only the two names are formatted into the statement, and both are fixed words.
    FbStatement st(m_transaction, QStringLiteral("select %1, NAME, VAL from %2 order by %1, NAME").arg(keyColumn, table));
    st.execute();
    while (st.fetch())
        properties[st.integer(0)].insert(st.text(1).trimmed(), st.text(2));
    return properties;
}

QHash<QString, QJsonObject> StationDescription::stepProperties()
{
    QHash<QString, QJsonObject> properties;
    if (!hasTable(QStringLiteral("TT_ACTION_PARAMS")))
        return properties;
    FbStatement st(m_transaction, QStringLiteral("select TASK, STEP, NAME, VAL from TT_ACTION_PARAMS "
                                                 "order by TASK, STEP, NAME"));
    st.execute();
    while (st.fetch())
        properties[QStringLiteral("%1/%2").arg(st.integer(0)).arg(st.integer(1))].insert(st.text(2).trimmed(),
                                                                                         st.text(3));
    return properties;
}
