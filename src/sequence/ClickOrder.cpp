#include "sequence/ClickOrder.h"

#include <algorithm>
#include <numeric>
#include <utility>

namespace ClickOrder {

namespace {

// The rows of one step number, in displayed order.
struct StepGroup
{
    QList<int> records;
    bool final = false; // holds a final-torque row
    int stage = Stage::Any; // the stage all its rows share, Stage::Any when they differ
};

// An entry of the new order: a final-torque step with the pre-torque step directly before
// it and the check-torque step directly after it that belong to it (a unit), or a step of
// its own.
struct Item
{
    QList<int> groups;
    bool unit = false;
    int rank = -1; // place among the final-torque steps; -1 for a step of no such bolt
    int stage = Stage::Any;
};

QVector<StepGroup> groupsInOrder(const QVector<SequenceStep>& rows)
{
    QVector<int> order(rows.size());
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(), [&rows](int a, int b) { return rows.at(a).step < rows.at(b).step; });
    QVector<StepGroup> groups;
    for (int i = 0; i < order.size(); ++i) {
        const SequenceStep& row = rows.at(order.at(i));
        if (i == 0 || rows.at(order.at(i - 1)).step != row.step) {
            groups.append(StepGroup());
            groups.last().stage = row.stage;
        }
        StepGroup& group = groups.last();
        group.records.append(order.at(i));
        group.final = group.final || row.stage == Stage::FinalTorque;
        if (group.stage != row.stage)
            group.stage = Stage::Any;
    }
    return groups;
}

// The group that holds the bolt's final-torque row; -1 when it has none.
int finalGroupOf(const QVector<StepGroup>& groups, const QVector<SequenceStep>& rows, int bolt)
{
    for (int g = 0; g < groups.size(); ++g) {
        for (int record : groups.at(g).records) {
            if (rows.at(record).bolt == bolt && rows.at(record).stage == Stage::FinalTorque)
                return g;
        }
    }
    return -1;
}

// The place of every final-torque group: first the clicked ones in click order, then the
// others in their old order. `placed` answers how many the clicks placed.
QVector<int> rankGroups(const QVector<StepGroup>& groups, const QVector<SequenceStep>& rows,
                        const QList<int>& clickedBolts, int* placed = nullptr)
{
    QVector<int> rank(groups.size(), -1);
    int next = 0;
    for (int bolt : clickedBolts) {
        const int g = finalGroupOf(groups, rows, bolt);
        if (g >= 0 && rank.at(g) < 0)
            rank[g] = next++;
    }
    if (placed)
        *placed = next;
    for (int g = 0; g < groups.size(); ++g) {
        if (groups.at(g).final && rank.at(g) < 0)
            rank[g] = next++;
    }
    return rank;
}

// Whether every row of group `g` is a row of a bolt whose final-torque row is in `finalGroup`.
bool belongsTo(const QVector<StepGroup>& groups, const QVector<SequenceStep>& rows, int g, int finalGroup)
{
    for (int record : groups.at(g).records) {
        if (finalGroupOf(groups, rows, rows.at(record).bolt) != finalGroup)
            return false;
    }
    return true;
}

bool ofStage(const QVector<StepGroup>& groups, int g, int stage)
{
    return g >= 0 && g < groups.size() && !groups.at(g).final && groups.at(g).stage == stage;
}

// A pre-torque (check-torque) step that stands directly before (after) the final-torque
// group its bolts belong to, and is no part of a run of steps of its stage.
bool attached(const QVector<StepGroup>& groups, const QVector<SequenceStep>& rows, int g, int finalGroup, int stage)
{
    const int away = stage == Stage::PreTorque ? g - 1 : g + 1;
    return ofStage(groups, g, stage) && !ofStage(groups, away, stage) && belongsTo(groups, rows, g, finalGroup);
}

} // namespace

QVector<int> renumbered(const QVector<SequenceStep>& rows, const QList<int>& clickedBolts)
{
    const QVector<StepGroup> groups = groupsInOrder(rows);
    const QVector<int> rank = rankGroups(groups, rows, clickedBolts);

    // The final-torque group each attached step belongs to; -1 for the others.
    QVector<int> owner(groups.size(), -1);
    for (int g = 0; g < groups.size(); ++g) {
        if (!groups.at(g).final)
            continue;
        if (attached(groups, rows, g - 1, g, Stage::PreTorque))
            owner[g - 1] = g;
        if (attached(groups, rows, g + 1, g, Stage::CheckTorque))
            owner[g + 1] = g;
    }

    QVector<Item> items;
    for (int g = 0; g < groups.size(); ++g) {
        if (owner.at(g) >= 0)
            continue;
        Item item;
        item.stage = groups.at(g).stage;
        if (groups.at(g).final) {
            item.unit = true;
            item.rank = rank.at(g);
            if (g > 0 && owner.at(g - 1) == g)
                item.groups.append(g - 1);
            item.groups.append(g);
            if (g + 1 < groups.size() && owner.at(g + 1) == g)
                item.groups.append(g + 1);
        } else {
            item.groups.append(g);
            for (int record : groups.at(g).records) {
                const int own = finalGroupOf(groups, rows, rows.at(record).bolt);
                if (own >= 0 && (item.rank < 0 || rank.at(own) < item.rank))
                    item.rank = rank.at(own);
            }
        }
        items.append(item);
    }

    const auto byRank = [](const Item& a, const Item& b) { return a.rank < b.rank; };
    // The final-torque units take their places in the new order.
    QVector<int> unitPlaces;
    QVector<Item> units;
    for (int i = 0; i < items.size(); ++i) {
        if (items.at(i).unit) {
            unitPlaces.append(i);
            units.append(items.at(i));
        }
    }
    std::stable_sort(units.begin(), units.end(), byRank);
    for (int i = 0; i < unitPlaces.size(); ++i)
        items[unitPlaces.at(i)] = units.at(i);

    // Within each run of other steps of one stage, the steps of bolts with a final-torque
    // step follow the new order; the rest stay in place.
    for (int first = 0; first < items.size();) {
        int end = first + 1;
        if (!items.at(first).unit && items.at(first).stage != Stage::Any) {
            while (end < items.size() && !items.at(end).unit && items.at(end).stage == items.at(first).stage)
                ++end;
            QVector<int> places;
            QVector<Item> moving;
            for (int i = first; i < end; ++i) {
                if (items.at(i).rank >= 0) {
                    places.append(i);
                    moving.append(items.at(i));
                }
            }
            std::stable_sort(moving.begin(), moving.end(), byRank);
            for (int i = 0; i < places.size(); ++i)
                items[places.at(i)] = moving.at(i);
        }
        first = end;
    }

    QVector<int> steps(rows.size(), 0);
    int number = 0;
    for (const Item& item : std::as_const(items)) {
        for (int g : item.groups) {
            ++number;
            for (int record : groups.at(g).records)
                steps[record] = number;
        }
    }
    return steps;
}

bool placesStep(const QVector<SequenceStep>& rows, const QList<int>& clickedBolts, int bolt)
{
    QList<int> more = clickedBolts;
    more.append(bolt);
    return placedSteps(rows, more) > placedSteps(rows, clickedBolts);
}

int finalSteps(const QVector<SequenceStep>& rows)
{
    const QVector<StepGroup> groups = groupsInOrder(rows);
    return int(std::count_if(groups.begin(), groups.end(), [](const StepGroup& g) { return g.final; }));
}

int placedSteps(const QVector<SequenceStep>& rows, const QList<int>& clickedBolts)
{
    int placed = 0;
    rankGroups(groupsInOrder(rows), rows, clickedBolts, &placed);
    return placed;
}

QSet<int> placedBolts(const QVector<SequenceStep>& rows, const QList<int>& clickedBolts)
{
    const QVector<StepGroup> groups = groupsInOrder(rows);
    int placed = 0;
    const QVector<int> rank = rankGroups(groups, rows, clickedBolts, &placed);
    QSet<int> bolts;
    for (int g = 0; g < groups.size(); ++g) {
        if (!groups.at(g).final || rank.at(g) >= placed)
            continue;
        for (int record : groups.at(g).records) {
            if (rows.at(record).stage == Stage::FinalTorque)
                bolts.insert(rows.at(record).bolt);
        }
    }
    return bolts;
}

} // namespace ClickOrder
