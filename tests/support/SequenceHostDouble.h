#pragma once

#include "sequence/SequenceHost.h"

#include <QMap>
#include <QPair>
#include <QSet>
#include <stdexcept>

// The job editor as the sequence frame sees it, for tests: bolts with their numbers and
// names, operations with their names, and a record of what the frame told the editor.
// A flag makes one of its answers fail the way an editor's database call could.
class SequenceHostDouble : public SequenceHost
{
public:
    struct Bolt
    {
        int number = 0;
        QString name;
    };

    QMap<int, Bolt> bolts;          // bolt id -> number and name of its record
    QMap<int, int> listOnly;        // bolts in the bolt list without a record: id -> number
    QList<QPair<int, QString>> operations; // number and name, in list order
    QSet<int> unlocatable;          // bolts the bolt data cannot be positioned on

    enum class Fail { Nothing, Number, Name, OperationText, Focus };
    Fail fail = Fail::Nothing;

    QList<int> focusedBolts;
    QStringList descriptions;
    QList<QPair<int, int>> actionProperties;
    int redraws = 0;

    void addBolt(int bolt, int number, const QString& name) { bolts.insert(bolt, {number, name}); }

    int BoltNumber(int bolt) const override
    {
        failIf(Fail::Number);
        if (bolts.contains(bolt))
            return bolts.value(bolt).number;
        return listOnly.value(bolt, 0);
    }
    std::optional<QString> boltName(int bolt) const override
    {
        failIf(Fail::Name);
        if (!bolts.contains(bolt))
            return std::nullopt;
        return bolts.value(bolt).name;
    }
    QList<int> boltIds() const override { return bolts.keys(); }
    bool LocateBolt(int bolt) override { return !unlocatable.contains(bolt); }

    QString OperationText(int operation) const override
    {
        failIf(Fail::OperationText);
        for (const auto& o : operations) {
            if (operation > 0 && o.first == operation)
                return o.second;
        }
        return QString();
    }
    int FindOperationByName(const QString& name) const override
    {
        for (const auto& o : operations) {
            if (o.second.trimmed() == name)
                return o.first;
        }
        return 0;
    }
    QStringList operationNames() const override
    {
        QStringList names;
        for (const auto& o : operations)
            names.append(o.second);
        return names;
    }

    void boltFocused(int bolt) override
    {
        failIf(Fail::Focus);
        focusedBolts.append(bolt);
    }
    void showActionDescription(const QString& text) override { descriptions.append(text); }
    void ShowActionProperties(int bolt, int stage) override { actionProperties.append({bolt, stage}); }
    void RedrawMarkers() override { ++redraws; }

private:
    void failIf(Fail place) const
    {
        if (fail == place)
            throw std::runtime_error("lost connection to the database");
    }
};
