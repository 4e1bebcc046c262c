#include "exporter/StationDiff.h"

#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSet>

#include <algorithm>

namespace {

// How the rows of a list are matched, and what one of them is called.
struct ListRule
{
    const char* list;     // the key of the list in its object
    const char* key;      // the field that identifies a row
    const char* singular; // what one row is called
};

const ListRule listRules[] = {
    {"jobs", "part", "job"},         {"bolts", "bolt", "bolt"},        {"steps", "stageCode", "step"},
    {"operations", "operation", "operation"}, {"tools", "role", "tool row"}, {"families", "family", "family"},
    {"models", "model", "model"},    {"members", "part", "member"},    {"masks", "position", "mask"},
    {"toolTypes", "toolType", "tool type"}, {"parameters", "parameter", "parameter"},
    {"programs", "program", "program"},
};

// Fields that a save renumbers, or that describe the package rather than the station.
const QSet<QString> ignored = {QStringLiteral("action"), QStringLiteral("stamp"), QStringLiteral("contentDigest"),
                               QStringLiteral("contentDigestXxh3"),
                               QStringLiteral("findings"), QStringLiteral("database"), QStringLiteral("formatVersion"),
                               QStringLiteral("catalog"), QStringLiteral("stageCode")};

const ListRule* ruleOf(const QString& list, int depth)
{
    // The top level's "tools" are the station's tools, keyed by their number.
    static const ListRule stationTools{"tools", "tool", "tool"};
    if (depth == 0 && list == QLatin1String("tools"))
        return &stationTools;
    for (const ListRule& rule : listRules)
        if (list == QLatin1String(rule.list))
            return &rule;
    return nullptr;
}

QString shown(const QJsonValue& v)
{
    switch (v.type()) {
    case QJsonValue::Null:
    case QJsonValue::Undefined: return QStringLiteral("empty");
    case QJsonValue::Bool: return v.toBool() ? QStringLiteral("yes") : QStringLiteral("no");
    case QJsonValue::Double: return QString::number(v.toDouble(), 'g', 12);
    case QJsonValue::String: return QLatin1Char('"') + v.toString() + QLatin1Char('"');
    case QJsonValue::Array:
    case QJsonValue::Object: return QString::fromUtf8(QJsonDocument(v.isArray() ? QJsonDocument(v.toArray())
                                                                                  : QJsonDocument(v.toObject()))
                                                           .toJson(QJsonDocument::Compact));
    }
    return QString();
}

QString keyText(const QJsonValue& key)
{
    return key.isDouble() ? QString::number(key.toDouble(), 'g', 12) : key.toString();
}

QString label(const ListRule& rule, const QJsonObject& row)
{
    const QString key = keyText(row.value(QLatin1String(rule.key)));
    const QJsonValue name = row.contains(QStringLiteral("name")) ? row.value(QStringLiteral("name"))
                                                                   : row.value(QStringLiteral("stage"));
    if (name.isString() && !name.toString().trimmed().isEmpty())
        return QStringLiteral("%1 \"%2\" (%3)").arg(QLatin1String(rule.singular), name.toString().trimmed(), key);
    return QStringLiteral("%1 %2").arg(QLatin1String(rule.singular), key);
}

QString joined(const QString& path, const QString& part)
{
    return path.isEmpty() ? part : path + QStringLiteral(" / ") + part;
}

void compare(const QString& path, const QJsonValue& a, const QJsonValue& b, int depth, QStringList& lines);

// Keyed rows: added, removed, or compared field by field.
void compareList(const QString& path, const ListRule& rule, const QJsonArray& a, const QJsonArray& b, int depth,
                 QStringList& lines)
{
    const auto keyOf = [&rule](const QJsonValue& row) { return keyText(row.toObject().value(QLatin1String(rule.key))); };
    QList<QString> order;
    QHash<QString, QJsonObject> before;
    QHash<QString, QJsonObject> after;
    for (const QJsonValue& row : a) {
        const QString key = keyOf(row);
        if (!before.contains(key) && !order.contains(key))
            order.append(key);
        before.insert(key, row.toObject());
    }
    for (const QJsonValue& row : b) {
        const QString key = keyOf(row);
        if (!before.contains(key) && !after.contains(key))
            order.append(key);
        after.insert(key, row.toObject());
    }
    for (const QString& key : order) {
        const bool was = before.contains(key);
        const bool is = after.contains(key);
        if (was && !is)
            lines.append(joined(path, label(rule, before.value(key))) + QStringLiteral(": removed"));
        else if (!was && is)
            lines.append(joined(path, label(rule, after.value(key))) + QStringLiteral(": added"));
        else
            compare(joined(path, label(rule, after.value(key))), before.value(key), after.value(key), depth + 1, lines);
    }
}

// The sequence of a job: its order of bolts and stages, without the ids a save renumbers.
QStringList sequenceRows(const QJsonArray& rows)
{
    QStringList out;
    for (const QJsonValue& row : rows) {
        const QJsonObject step = row.toObject();
        out << QStringLiteral("%1 %2 %3 operation %4")
                   .arg(shown(step.value(QStringLiteral("sequenceNumber"))), step.value(QStringLiteral("boltName")).toString(),
                        step.value(QStringLiteral("stage")).toString(), shown(step.value(QStringLiteral("operation"))));
    }
    return out;
}

void compare(const QString& path, const QJsonValue& a, const QJsonValue& b, int depth, QStringList& lines)
{
    if (a == b)
        return;
    if (a.isObject() && b.isObject()) {
        const QJsonObject x = a.toObject();
        const QJsonObject y = b.toObject();
        QStringList keys = x.keys();
        for (const QString& key : y.keys())
            if (!x.contains(key))
                keys.append(key);
        for (const QString& key : keys) {
            if (ignored.contains(key) || x.value(key) == y.value(key))
                continue;
            const QJsonValue vx = x.value(key);
            const QJsonValue vy = y.value(key);
            if (key == QLatin1String("sequence") && vx.isArray() && vy.isArray()) {
                if (sequenceRows(vx.toArray()) != sequenceRows(vy.toArray()))
                    lines.append(joined(path, QStringLiteral("sequence: ")) + sequenceRows(vx.toArray()).join(QStringLiteral(", "))
                                 + QStringLiteral(" -> ") + sequenceRows(vy.toArray()).join(QStringLiteral(", ")));
                continue;
            }
            const ListRule* rule = ruleOf(key, depth);
            if (rule && vx.isArray() && vy.isArray())
                compareList(path, *rule, vx.toArray(), vy.toArray(), depth, lines);
            else if (vx.isObject() && vy.isObject())
                compare(joined(path, key), vx, vy, depth + 1, lines);
            else
                lines.append(joined(path, key) + QStringLiteral(": ") + shown(vx) + QStringLiteral(" -> ") + shown(vy));
        }
        return;
    }
    lines.append(path + QStringLiteral(": ") + shown(a) + QStringLiteral(" -> ") + shown(b));
}

} // namespace

namespace StationDiff {

QStringList between(const QJsonObject& before, const QJsonObject& after)
{
    QStringList lines;
    compare(QString(), before, after, 0, lines);
    return lines;
}

QString text(const QStringList& lines, const QString& beforeName, const QString& afterName)
{
    QString out = QStringLiteral("changes from %1 to %2: ").arg(beforeName, afterName);
    if (lines.isEmpty())
        return out + QStringLiteral("no changes\n");
    out += QStringLiteral("%1\n").arg(lines.size());
    for (const QString& line : lines)
        out += QStringLiteral("  ") + line + QLatin1Char('\n');
    return out;
}

} // namespace StationDiff
