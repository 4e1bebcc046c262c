#pragma once

#include <QList>

// The channels of a station: tool numbers 1 to 20.
namespace ToolChannels {

constexpr int First = 1;
constexpr int Last = 20;

// The channels no tool in `used` takes, ascending. Numbers outside 1..20 take none.
QList<int> freeChannels(const QList<int>& used);
// The choices of a tool's channel cell: its own number, then the free ones.
QList<int> channelChoices(int current, const QList<int>& used);

} // namespace ToolChannels
