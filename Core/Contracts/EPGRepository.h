#pragma once

#include "Core/Records/EPGProgramme.h"
#include "Core/Records/NowNext.h"
#include "Core/Runtime/Instant.h"
#include "Core/Runtime/Stream.h"

#include <QCoro/QCoroTask>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QUuid>

#include <optional>

// The local cache of each profile's programme guide. The guide screen fills it by an import and
// then only asks it; profiles never see each other's programmes.
//
// Every query answers from the profile's current import: the most recent one that completed.
// Before the first import, and after deleteAll(), every list and map is empty and lastUpdated()
// gives nothing. A programme overlaps a window when it stops after the window's start and starts
// before its end, both strictly. Guide ids compare exactly (case-sensitive, untrimmed).
//
// Every operation may fail with the storage's error; none answers with a partial result. A limit
// is the largest number of results; callers pass positive limits and trimmed, non-empty queries.
class EPGRepository
{
public:
    // The window that nowNext() looks ahead from its instant: 12 hours.
    static constexpr double kNowNextWindow = 43200;

    virtual ~EPGRepository() = default;

    // Replaces the profile's guide with the programmes of the stream, consumed to its end. The new
    // programmes stay invisible while the stream is read: queries meanwhile answer from the
    // previous import. When the stream or the storage fails, the operation fails with that error
    // and the previous import stays current, untouched. A stream that finishes without a single
    // programme fails the same way, with EmptyAnswerError: a guide is never replaced by nothing.
    // When the stream finishes, the new
    // programmes become current in one step with the completion instant as lastUpdated(), and the
    // programmes of every other import of the profile go.
    //
    // Two imports of one profile never overlap: a second import that arrives while one runs waits
    // until the first has completed or failed, then runs. Were they to overlap, the one completing
    // first would delete the rows of the one still running, which would then report success with
    // a guide that lacks its own programmes.
    virtual QCoro::Task<> importProgrammes(QUuid profileID, Stream<EPGProgramme> programmes) = 0;

    // The programmes of the given guide ids that overlap the window from `from` to `to`, by start
    // ascending; the order of equal starts is not fixed.
    virtual QCoro::Task<QList<EPGProgramme>> programmes(
        QUuid profileID, QStringList channelIDs, Instant from, Instant to)
        = 0;

    // What runs at the instant and what follows, per guide id: nowNextOf() over programmes() from
    // the instant to kNowNextWindow after it. Guide ids without a programme in that window have
    // no entry.
    virtual QCoro::Task<QHash<QString, NowNext>> nowNext(QUuid profileID, QStringList channelIDs, Instant at) = 0;

    // When the current import completed.
    virtual QCoro::Task<std::optional<Instant>> lastUpdated(QUuid profileID) = 0;

    // Removes the profile's programmes and last update.
    virtual QCoro::Task<> deleteAll(QUuid profileID) = 0;

    // Programmes of any channel that overlap the window and whose title contains the query
    // (TextSearch::contains), by start ascending, at most `limit`.
    virtual QCoro::Task<QList<EPGProgramme>> searchProgrammes(
        QUuid profileID, QString query, Instant from, Instant to, qint64 limit)
        = 0;

    // The rule of nowNext(), for implementations. `window` holds the programmes that overlap the
    // window from `at` on, ordered by start. Per guide id, the first of its programmes is `now`
    // when it has started at `at`, and `next` is then its second programme (absent when there is
    // none); when the first has not started, there is no `now` and the first is `next`.
    static QHash<QString, NowNext> nowNextOf(const QList<EPGProgramme> &window, Instant at);
};
