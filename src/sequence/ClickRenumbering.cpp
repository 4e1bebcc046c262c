/*
 * Runs a click-by-click renumbering of one column. The constructor snapshots the rows and their
 * step numbers. Each accepted click or take-back recomputes the whole numbering with ClickOrder
 * from that snapshot, so clicks never compound. apply writes the result into the live column.
 */
#include "sequence/ClickRenumbering.h"

#include "sequence/ClickOrder.h"
#include "sequence/tStaffel.h"

#include <utility>

ClickRenumbering::ClickRenumbering(tStaffel& column) : m_column(&column), m_rows(column.records())
{
    for (const SequenceStep& row : std::as_const(m_rows))
        m_original.append(row.step);
    m_total = ClickOrder::finalSteps(m_rows);
}

bool ClickRenumbering::click(int bolt)
{
    // placesStep compares placed counts with and without the bolt, so a repeated click or a group
    // partner's click never enters m_clicks, and placed() matches the steps placed.
    if (!ClickOrder::placesStep(m_rows, m_clicks, bolt))
        return false;
    m_clicks.append(bolt);
    apply(ClickOrder::renumbered(m_rows, m_clicks));
    return true;
}

bool ClickRenumbering::back()
{
    if (m_clicks.isEmpty())
        return false;
    m_clicks.removeLast();
    apply(m_clicks.isEmpty() ? m_original : ClickOrder::renumbered(m_rows, m_clicks));
    return true;
}

void ClickRenumbering::cancel()
{
    m_clicks.clear();
    apply(m_original);
}

// The rows are the ones the renumbering started with: only their step numbers change. A
// column whose rows came or went meanwhile is left alone.
void ClickRenumbering::apply(const QVector<int>& steps)
{
    m_placedBolts = ClickOrder::placedBolts(m_rows, m_clicks);
    // QPointer turns null once the column is destroyed.
    if (!m_column || m_column->recordCount() != steps.size())
        return;
    for (int record = 0; record < steps.size(); ++record) {
        if (m_column->record(record).step != steps.at(record))
            m_column->setStepNumber(record, steps.at(record));
    }
}
