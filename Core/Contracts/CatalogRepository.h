#pragma once

#include "Core/Records/Channel.h"
#include "Core/Records/ChannelGroup.h"
#include "Core/Runtime/Instant.h"
#include "Core/Runtime/Stream.h"

#include <QCoro/QCoroTask>
#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QUuid>

#include <optional>

// The local cache of each profile's live channels, their groups and their channel numbers. The
// screens fill it by an import and then only ask it; profiles never see each other's rows.
//
// Every query answers from the profile's current import: the most recent one that completed.
// Before the first import, and after deleteAll(), every list is empty and every lookup and
// lastUpdated() give nothing. Channels come back with their channel number in `number` (absent
// when they have none) and without `sourceNumber`.
//
// Every operation may fail with the storage's error; none answers with a partial result. A limit
// is the largest number of results; callers pass positive limits and trimmed, non-empty queries.
// Names and ids compare exactly (case-sensitive, untrimmed); a name search is TextSearch::contains.
class CatalogRepository
{
public:
    virtual ~CatalogRepository() = default;

    // Replaces the profile's catalog with the channels of the stream, consumed to its end, in
    // stream order. The new channels stay invisible while the stream is read: queries meanwhile
    // answer from the previous import. When the stream or the storage fails, the operation fails
    // with that error and the previous import stays current, untouched. When the stream finishes,
    // the new channels become current in one step together with their groups (in the order in
    // which the names first occurred, each with its channel count), their numbers and the
    // completion instant as lastUpdated(), and the rows of every other import of the profile go.
    //
    // Numbers are assigned by ChannelNumbering::assign from the numbers stored for the profile,
    // read when the stream has finished, so numbers set during the import carry over.
    //
    // Two imports of one profile never overlap: a second import that arrives while one runs waits
    // until the first has completed or failed, then runs. Were they to overlap, the one completing
    // first would delete the rows of the one still running, which would then report success with
    // a catalog that lacks its own channels.
    virtual QCoro::Task<> importChannels(QUuid profileID, Stream<Channel> channels) = 0;

    // In the order of first occurrence in the current import, with their channel counts.
    virtual QCoro::Task<QList<ChannelGroup>> groups(QUuid profileID) = 0;

    // The first `limit` channels of the group in stream order, then ordered by number ascending,
    // channels without a number after all numbered ones, equal keys keeping stream order: the
    // limit cuts before the sort. Empty for a group the current import does not have.
    virtual QCoro::Task<QList<Channel>> channelsInGroup(QUuid profileID, QString groupName, qint64 limit) = 0;

    virtual QCoro::Task<std::optional<Channel>> channel(QString channelID, QUuid profileID) = 0;

    // channel() for many ids in one go, for screens that show hundreds of saved channels: each
    // id that a channel carries maps to the channel that channel() gives for it; ids that no
    // channel carries have no entry. The default asks channel() for each id in turn.
    virtual QCoro::Task<QHash<QString, Channel>> channels(QStringList channelIDs, QUuid profileID);

    // Removes the profile's channels, groups, last update and channel numbers, so that its next
    // import numbers the channels afresh.
    virtual QCoro::Task<> deleteAll(QUuid profileID) = 0;

    // Every guide id that a channel of the current import carries, each once.
    virtual QCoro::Task<QSet<QString>> epgChannelIDs(QUuid profileID) = 0;

    // Channels whose name contains the query, in stream order (not by number), at most `limit`.
    virtual QCoro::Task<QList<Channel>> searchChannels(QUuid profileID, QString query, qint64 limit) = 0;

    // For each given guide id, the first channel in stream order whose epgChannelID equals it;
    // ids that no channel carries have no entry.
    virtual QCoro::Task<QHash<QString, Channel>> channelsWithIDs(QStringList epgChannelIDs, QUuid profileID) = 0;

    // When the current import completed.
    virtual QCoro::Task<std::optional<Instant>> lastUpdated(QUuid profileID) = 0;

    // The channel of the current import that holds the number. The default answers nothing.
    virtual QCoro::Task<std::optional<Channel>> channelWithNumber(qint64 number, QUuid profileID);

    // The channel that holds the lowest number. The default answers nothing.
    virtual QCoro::Task<std::optional<Channel>> firstNumberedChannel(QUuid profileID);

    // Gives the channel the number. Nothing changes when the number is below 1, when the channel
    // has no number or already holds it. Otherwise a channel that holds the number takes the
    // channel's old number, so no two channels ever share one. Stored before it returns. The
    // default does nothing.
    virtual QCoro::Task<> setChannelNumber(qint64 number, QString channelID, QUuid profileID);

    // Numbers every channel of the current import from 1, replacing every earlier number, custom
    // ones included: group after group, first the given names that are groups of the current
    // import in the given order, then the other groups in the order of groups(); within a group
    // by current number ascending, unnumbered channels last, equal keys by channel id in plain
    // code-point order; a channel met again keeps its first number. Names that are no group are
    // ignored. Stored before it returns. The default does nothing.
    virtual QCoro::Task<> renumberByGroups(QStringList groupNames, QUuid profileID);
};
