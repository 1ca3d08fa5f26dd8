#pragma once

#include "Core/Records/ChannelGroup.h"
#include "Core/Records/VODItem.h"
#include "Core/Records/VODKind.h"
#include "Core/Runtime/Instant.h"
#include "Core/Runtime/Stream.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QString>
#include <QUuid>

#include <optional>

// The local cache of each profile's library: two catalogues, movies and series, each with its own
// current import, groups and last update. The library screens fill a catalogue by an import and
// then only ask it; profiles never see each other's items.
//
// Every query answers from the catalogue's current import: the most recent one of that profile
// and kind that completed. Before the first import, and after deleteAll(), every list is empty and
// every lookup and lastUpdated() give nothing. Items come back with every field they were imported
// with, seasons included.
//
// Every operation may fail with the storage's error; none answers with a partial result. A limit
// is the largest number of results; callers pass positive limits and trimmed, non-empty queries.
// Group names compare exactly (case-sensitive, untrimmed); a name search is TextSearch::contains.
class VODRepository
{
public:
    virtual ~VODRepository() = default;

    // Replaces the profile's catalogue of the kind with the items of the stream, consumed to its
    // end, in stream order; the other catalogue is untouched. The new items stay invisible while
    // the stream is read: queries meanwhile answer from the previous import. When the stream or
    // the storage fails, the operation fails with that error and the previous import stays
    // current, untouched. When the stream finishes, the new items become current in one step
    // together with their groups (in the order in which the names first occurred, each with its
    // item count in `channelCount`) and the completion instant as lastUpdated(), and the items of
    // every other import of the same profile and kind go.
    //
    // Two imports of one profile and kind never overlap: a second import that arrives while one
    // runs waits until the first has completed or failed, then runs. Were they to overlap, the
    // one completing first would delete the rows of the one still running, which would then
    // report success with a catalogue that lacks its own items.
    virtual QCoro::Task<> importItems(QUuid profileID, VODKind kind, Stream<VODItem> items) = 0;

    // In the order of first occurrence in the current import, `channelCount` holding the number
    // of items.
    virtual QCoro::Task<QList<ChannelGroup>> groups(QUuid profileID, VODKind kind) = 0;

    // The group's items in stream order, at most `limit`.
    virtual QCoro::Task<QList<VODItem>> itemsInGroup(QUuid profileID, VODKind kind, QString groupName, qint64 limit)
        = 0;

    // Removes both catalogues of the profile: items, groups and last updates.
    virtual QCoro::Task<> deleteAll(QUuid profileID) = 0;

    // Items whose name contains the query, in stream order, at most `limit`.
    virtual QCoro::Task<QList<VODItem>> searchItems(QUuid profileID, VODKind kind, QString query, qint64 limit) = 0;

    // When the catalogue's current import completed.
    virtual QCoro::Task<std::optional<Instant>> lastUpdated(QUuid profileID, VODKind kind) = 0;

    // The item whose sourceID equals the id.
    virtual QCoro::Task<std::optional<VODItem>> item(QUuid profileID, VODKind kind, qint64 sourceID) = 0;

    // Items that have an addedAt, newest first, equal instants in stream order, at most `limit`.
    virtual QCoro::Task<QList<VODItem>> recentlyAdded(QUuid profileID, VODKind kind, qint64 limit) = 0;
};
