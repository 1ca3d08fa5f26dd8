#pragma once

#include "Core/Records/VODItem.h"

#include <QByteArray>
#include <QString>
#include <QUuid>

#include <optional>

// One row of VODRecord: an item of one import of one profile, with its name folded for
// searching.
struct VODRecord
{
    QUuid profileID;
    QString kindRawValue;
    qint64 importID = 0;
    qint64 sourceID = 0;
    QString name;
    std::optional<QString> posterURLString;
    QString groupName;
    std::optional<double> rating;
    std::optional<QString> year;
    std::optional<QString> containerExtension;
    std::optional<Instant> addedAt;
    std::optional<QString> streamURLString;
    std::optional<QByteArray> seasonsJSON;
    qint64 sortIndex = 0;
    QString foldedName;

    // Throws StoreError (encodingFailed) for seasons that cannot be written as they are: storing
    // the item without them would lose its episodes without a word.
    // Writes a series' seasons as the JSON text of seasonsJSON; throws JsonError when it cannot.
    using SeasonsWriter = QByteArray (*)(const QList<Season> &seasons);

    // Throws StoreError::encodingFailed when the seasons cannot be written, or when what was
    // written does not read back as the same seasons: storing none instead would lose them.
    static VODRecord make(const VODItem &item, QUuid profileID, qint64 importID, qint64 sortIndex,
        SeasonsWriter writeSeasons = &Season::writeJsonList);
    // Nothing for an unknown kind; addresses that do not parse and seasons that do not read back
    // are absent.
    std::optional<VODItem> item() const;
};
