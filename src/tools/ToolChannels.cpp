/*
 * Computes the channels 1 to 20 that the given tools leave free, and a cell's choices: its current
 * number first, then each other free channel.
 */
#include "tools/ToolChannels.h"

namespace ToolChannels {

QList<int> freeChannels(const QList<int>& used)
{
    QList<int> free;
    for (int channel = First; channel <= Last; ++channel)
        if (!used.contains(channel))
            free.append(channel);
    return free;
}

QList<int> channelChoices(int current, const QList<int>& used)
{
    QList<int> choices{current};
    for (int channel : freeChannels(used))
        if (channel != current)
            choices.append(channel);
    return choices;
}

} // namespace ToolChannels
