/*
 * Reduces a start-ordered list to now and next per guide id in one pass.
 */
#include "Core/Contracts/EPGRepository.h"

QHash<QString, NowNext> EPGRepository::nowNextOf(const QList<EPGProgramme> &window, Instant at)
{
    QHash<QString, NowNext> result;
    // The second programme of a channel is wanted only when its first one is airing.
    QHash<QString, bool> complete;
    for (const EPGProgramme &programme : window) {
        auto found = result.find(programme.channelID);
        if (found == result.end()) {
            NowNext entry;
            if (programme.start <= at)
                entry.now = programme;
            else
                entry.next = programme;
            // A first programme still to come is already next, so the entry is complete.
            complete.insert(programme.channelID, !entry.now.has_value());
            result.insert(programme.channelID, entry);
            continue;
        }
        bool &done = complete[programme.channelID];
        // At 12:00, starts of 11:30, 12:30 and 13:00 give now 11:30 and next 12:30; the third is
        // skipped.
        if (!done) {
            found->next = programme;
            done = true;
        }
    }
    return result;
}
