#pragma once

#include "Core/Records/Channel.h"

#include <QString>
#include <QUuid>

#include <optional>

// One channel of one import, as the catalog stores it. The source is split into a stream
// number or an address text; numbers live in the profile's number map, not here.
struct ChannelRecord
{
    QUuid profileID;
    // The import that wrote the row; a small integer of the store, unique within the profile.
    qint64 importID = 0;
    QString channelID;
    QString name;
    std::optional<qint64> xtreamStreamID;
    std::optional<QString> urlString;
    std::optional<QString> logoURLString;
    QString groupName;
    std::optional<QString> epgChannelID;
    std::optional<qint64> archiveDays;
    std::optional<QString> catchupType;
    std::optional<QString> catchupTemplate;
    // Position in the import's stream, from 0.
    qint64 sortIndex = 0;
    // The name as TextSearch folds it: the column that name searches look in.
    QString foldedName;

    static ChannelRecord make(const Channel &channel, QUuid profileID, qint64 importID, qint64 sortIndex);

    // None when the row has neither a stream number nor an address text that parses. An
    // unparsable logo text only drops the logo. Number and source number stay absent.
    std::optional<Channel> channel() const;

    friend bool operator==(const ChannelRecord &, const ChannelRecord &) = default;
};
