/*
 * Turns a programme of an import into its table row, moving the texts over and adding the folded
 * title.
 */
#include "Data/Guide/ProgrammeRecord.h"

#include "Core/Rules/TextSearch.h"

ProgrammeRecord ProgrammeRecord::make(EPGProgramme programme, QUuid profileID, qint64 importID)
{
    ProgrammeRecord record;
    record.profileID = profileID;
    record.importID = importID;
    record.channelID = std::move(programme.channelID);
    record.start = programme.start;
    record.stop = programme.stop;
    // Must come before the title is moved out on the next line, or the folding would read a
    // moved-from string.
    record.foldedTitle = TextSearch::folded(programme.title);
    record.title = std::move(programme.title);
    record.subtitle = std::move(programme.subtitle);
    record.programmeDescription = std::move(programme.description);
    record.category = std::move(programme.category);
    if (programme.iconURL)
        record.iconURLString = programme.iconURL->text();
    return record;
}
