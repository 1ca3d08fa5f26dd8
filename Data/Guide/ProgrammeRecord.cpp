#include "Data/Guide/ProgrammeRecord.h"

#include "Core/Rules/TextSearch.h"

ProgrammeRecord ProgrammeRecord::make(const EPGProgramme &programme, QUuid profileID, qint64 importID)
{
    ProgrammeRecord record;
    record.profileID = profileID;
    record.importID = importID;
    record.channelID = programme.channelID;
    record.start = programme.start;
    record.stop = programme.stop;
    record.title = programme.title;
    record.subtitle = programme.subtitle;
    record.programmeDescription = programme.description;
    record.category = programme.category;
    if (programme.iconURL)
        record.iconURLString = programme.iconURL->text();
    record.foldedTitle = TextSearch::folded(programme.title);
    return record;
}
