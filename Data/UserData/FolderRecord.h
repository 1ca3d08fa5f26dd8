#pragma once

#include "Core/Records/ChannelFolder.h"
#include "Core/Runtime/Instant.h"
#include "Data/Store/StoreConnection.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <QUuid>

#include <optional>

// One row of FolderRecord: a ChannelFolder of one profile and its place among the profile's
// folders. The channel ids are kept as a JSON array of strings.
struct FolderRecord
{
    qint64 rowID = 0;
    QUuid profileID;
    QUuid folderID;
    QString name;
    qint64 sortIndex = 0;
    QStringList channelIDs;
    Instant updatedAt;

    static FolderRecord make(QUuid profileID, const ChannelFolder &folder, qint64 sortIndex, Instant now);
    // Takes name and channel ids; id and place stay.
    void apply(const ChannelFolder &folder, Instant now);
    ChannelFolder folder() const;

    // The channel ids in their stored form; throws StoreError (encodingFailed) for text that
    // would not read back as it was (a lone surrogate).
    static QByteArray encodeChannelIDs(const QStringList &channelIDs);
    // Nothing for data that is no JSON array of strings.
    static std::optional<QStringList> decodeChannelIDs(const QByteArray &data);

    // The readable rows of one profile (of all profiles without one), by place; rows of equal
    // place in the order they were written. A row whose channel list does not read is left out.
    static QList<FolderRecord> fetch(StoreConnection &db, std::optional<QUuid> profileID);
    static std::optional<FolderRecord> fetchFirst(StoreConnection &db, QUuid profileID, QUuid folderID);

    void insert(StoreConnection &db);
    void update(StoreConnection &db) const;
};
