#pragma once

#include "sequence/SequenceStep.h"

#include <QList>
#include <QPointer>
#include <QSet>
#include <QVector>

class tStaffel;

// Renumbering a sequence column by clicking its bolts one after another (ClickOrder): each
// click that places a final-torque step renumbers the column at once, so the column shows
// the order as it grows; a click may be taken back, and cancelling gives every row its old
// step number again.
class ClickRenumbering
{
public:
    // Starts on the column as it is now.
    explicit ClickRenumbering(tStaffel& column);

    // The bolt's final-torque step takes the next place; false (nothing changes) for a
    // bolt without one or whose step has its place already.
    bool click(int bolt);
    // Takes the last click back; false when there is none.
    bool back();
    // Every row gets the step number it had at the start.
    void cancel();

    const QList<int>& clickedBolts() const { return m_clicks; }
    // Final-torque steps placed by the clicks, and all of them.
    int placed() const { return int(m_clicks.size()); }
    int total() const { return m_total; }
    bool complete() const { return placed() >= m_total; }
    // Whether the bolt's final-torque step has been placed by a click.
    bool isPlaced(int bolt) const { return m_placedBolts.contains(bolt); }

private:
    void apply(const QVector<int>& steps);

    QPointer<tStaffel> m_column;
    QVector<SequenceStep> m_rows;
    QVector<int> m_original;
    QList<int> m_clicks;
    QSet<int> m_placedBolts;
    int m_total = 0;
};
