#include "exporter/StationDiff.h"

#include "base/Translation.h"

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

using StationDiff::Wording;

// What a field, a list's row or a word of the lines is called in the program's language; a
// name that is not the program's own (a property's or a parameter's) stays as it is.
QString translatedWord(const QString& word)
{
    if (word == QLatin1String("angle"))
        return _("angle");
    if (word == QLatin1String("barcode"))
        return _("barcode");
    if (word == QLatin1String("bolt"))
        return _("bolt");
    if (word == QLatin1String("boltName"))
        return _("bolt name");
    if (word == QLatin1String("check"))
        return _("check flag");
    if (word == QLatin1String("children"))
        return _("contents");
    if (word == QLatin1String("description"))
        return _("description");
    if (word == QLatin1String("family"))
        return _("family");
    if (word == QLatin1String("file"))
        return _("file");
    if (word == QLatin1String("job"))
        return _("job");
    if (word == QLatin1String("kind"))
        return _("kind");
    if (word == QLatin1String("length"))
        return _("length");
    if (word == QLatin1String("marker"))
        return _("marker");
    if (word == QLatin1String("mask"))
        return _("mask");
    if (word == QLatin1String("max"))
        return _("maximum");
    if (word == QLatin1String("member"))
        return _("member");
    if (word == QLatin1String("min"))
        return _("minimum");
    if (word == QLatin1String("mode"))
        return _("mode");
    if (word == QLatin1String("model"))
        return _("model");
    if (word == QLatin1String("name"))
        return _("name");
    if (word == QLatin1String("node"))
        return _("node");
    if (word == QLatin1String("number"))
        return _("number");
    if (word == QLatin1String("operation"))
        return _("operation");
    if (word == QLatin1String("parameter"))
        return _("parameter");
    if (word == QLatin1String("parameters"))
        return _("parameters");
    if (word == QLatin1String("part"))
        return _("entry");
    if (word == QLatin1String("picture"))
        return _("picture");
    if (word == QLatin1String("pictureState"))
        return _("picture state");
    if (word == QLatin1String("position"))
        return _("position");
    if (word == QLatin1String("positionSensor"))
        return _("position sensor");
    if (word == QLatin1String("program"))
        return _("program");
    if (word == QLatin1String("programs"))
        return _("programs");
    if (word == QLatin1String("properties"))
        return _("properties");
    if (word == QLatin1String("ratio"))
        return _("size divisor");
    if (word == QLatin1String("recycleBin"))
        return _("recycle bin");
    if (word == QLatin1String("role"))
        return _("role");
    if (word == QLatin1String("script"))
        return _("script");
    if (word == QLatin1String("selectable"))
        return _("selectable");
    if (word == QLatin1String("sequence"))
        return _("sequence");
    if (word == QLatin1String("short"))
        return _("short name");
    if (word == QLatin1String("socket"))
        return _("socket");
    if (word == QLatin1String("stage"))
        return _("stage");
    if (word == QLatin1String("station"))
        return _("station");
    if (word == QLatin1String("step"))
        return _("step");
    if (word == QLatin1String("subset"))
        return _("subset");
    if (word == QLatin1String("target"))
        return _("target");
    if (word == QLatin1String("tool"))
        return _("tool");
    if (word == QLatin1String("tool row"))
        return _("tool row");
    if (word == QLatin1String("tool type"))
        return _("tool type");
    if (word == QLatin1String("toolType"))
        return _("tool type");
    if (word == QLatin1String("toolTypeName"))
        return _("tool type name");
    if (word == QLatin1String("torque"))
        return _("torque");
    if (word == QLatin1String("totalProcessing"))
        return _("total processing");
    if (word == QLatin1String("tree"))
        return _("catalog");
    if (word == QLatin1String("type"))
        return _("type");
    return word;
}

QString word(Wording wording, const QString& plain)
{
    return wording == Wording::Plain ? plain : translatedWord(plain);
}

QString shown(const QJsonValue& v, Wording wording)
{
    const bool plain = wording == Wording::Plain;
    switch (v.type()) {
    case QJsonValue::Null:
    case QJsonValue::Undefined: return plain ? QStringLiteral("empty") : _("(empty)");
    case QJsonValue::Bool:
        return v.toBool() ? (plain ? QStringLiteral("yes") : _("yes")) : (plain ? QStringLiteral("no") : _("no"));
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

QString label(const ListRule& rule, const QJsonObject& row, Wording wording)
{
    const QString singular = word(wording, QLatin1String(rule.singular));
    const QString key = keyText(row.value(QLatin1String(rule.key)));
    const QJsonValue name = row.contains(QStringLiteral("name")) ? row.value(QStringLiteral("name"))
                                                                   : row.value(QStringLiteral("stage"));
    if (name.isString() && !name.toString().trimmed().isEmpty())
        return QStringLiteral("%1 \"%2\" (%3)").arg(singular, name.toString().trimmed(), key);
    return QStringLiteral("%1 %2").arg(singular, key);
}

QString joined(const QString& path, const QString& part)
{
    return path.isEmpty() ? part : path + QStringLiteral(" / ") + part;
}

void compare(const QString& path, const QJsonValue& a, const QJsonValue& b, int depth, Wording wording,
             QStringList& lines);

// Keyed rows: added, removed, or compared field by field.
void compareList(const QString& path, const ListRule& rule, const QJsonArray& a, const QJsonArray& b, int depth,
                 Wording wording, QStringList& lines)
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
            lines.append(joined(path, label(rule, before.value(key), wording)) + QStringLiteral(": ")
                         + (wording == Wording::Plain ? QStringLiteral("removed") : _("removed")));
        else if (!was && is)
            lines.append(joined(path, label(rule, after.value(key), wording)) + QStringLiteral(": ")
                         + (wording == Wording::Plain ? QStringLiteral("added") : _("added")));
        else
            compare(joined(path, label(rule, after.value(key), wording)), before.value(key), after.value(key), depth + 1,
                    wording, lines);
    }
}

// The sequence of a job: its order of bolts and stages, without the ids a save renumbers.
QStringList sequenceRows(const QJsonArray& rows, Wording wording)
{
    const QString operation = word(wording, QStringLiteral("operation"));
    QStringList out;
    for (const QJsonValue& row : rows) {
        const QJsonObject step = row.toObject();
        out << QStringLiteral("%1 %2 %3 %4 %5")
                   .arg(shown(step.value(QStringLiteral("sequenceNumber")), wording),
                        step.value(QStringLiteral("boltName")).toString(), step.value(QStringLiteral("stage")).toString(),
                        operation, shown(step.value(QStringLiteral("operation")), wording));
    }
    return out;
}

void compare(const QString& path, const QJsonValue& a, const QJsonValue& b, int depth, Wording wording,
             QStringList& lines)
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
                const QStringList was = sequenceRows(vx.toArray(), wording);
                const QStringList is = sequenceRows(vy.toArray(), wording);
                if (was != is)
                    lines.append(joined(path, word(wording, key) + QStringLiteral(": ")) + was.join(QStringLiteral(", "))
                                 + QStringLiteral(" -> ") + is.join(QStringLiteral(", ")));
                continue;
            }
            const ListRule* rule = ruleOf(key, depth);
            if (rule && vx.isArray() && vy.isArray())
                compareList(path, *rule, vx.toArray(), vy.toArray(), depth, wording, lines);
            else if (vx.isObject() && vy.isObject())
                compare(joined(path, word(wording, key)), vx, vy, depth + 1, wording, lines);
            else
                lines.append(joined(path, word(wording, key)) + QStringLiteral(": ") + shown(vx, wording)
                             + QStringLiteral(" -> ") + shown(vy, wording));
        }
        return;
    }
    lines.append(path + QStringLiteral(": ") + shown(a, wording) + QStringLiteral(" -> ") + shown(b, wording));
}

} // namespace

namespace StationDiff {

QStringList between(const QJsonObject& before, const QJsonObject& after, Wording wording)
{
    QStringList lines;
    compare(QString(), before, after, 0, wording, lines);
    return lines;
}

QString text(const QStringList& lines, const QString& beforeName, const QString& afterName, Wording wording)
{
    const bool plain = wording == Wording::Plain;
    QString out = (plain ? QStringLiteral("changes from %1 to %2: ") : _("changes from %1 to %2: ")).arg(beforeName, afterName);
    if (lines.isEmpty())
        return out + (plain ? QStringLiteral("no changes") : _("no changes")) + QLatin1Char('\n');
    out += QStringLiteral("%1\n").arg(lines.size());
    for (const QString& line : lines)
        out += QStringLiteral("  ") + line + QLatin1Char('\n');
    return out;
}

} // namespace StationDiff
