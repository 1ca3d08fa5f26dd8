#pragma once

#include "Core/Records/EPGProgramme.h"

#include <QString>
#include <QUuid>

#include <optional>

// One row of ProgrammeRecord: a programme of one import of one profile, with its title folded
// for searching.
struct ProgrammeRecord
{
    QUuid profileID;
    qint64 importID = 0;
    QString channelID;
    Instant start;
    Instant stop;
    QString title;
    std::optional<QString> subtitle;
    std::optional<QString> programmeDescription;
    std::optional<QString> category;
    std::optional<QString> iconURLString;
    QString foldedTitle;

    // Rows are read back into programmes by the store's queries, straight from their columns.
    // Taken by value: an import moves each programme in and its texts are not copied.
    static ProgrammeRecord make(EPGProgramme programme, QUuid profileID, qint64 importID);
};
