#pragma once

#include "Core/Records/Channel.h"
#include "Core/Records/EPGProgramme.h"
#include "Core/Records/VODItem.h"
#include "Core/Runtime/Instant.h"
#include "Core/Runtime/Stream.h"

#include <QList>

// The records the store benchmarks fill their stores with, shared by every benchmark that needs a
// store of a real portal's size.
namespace StoreRecords {

// Shaped like a large portal's catalog: 400 groups, guide ids "guide<i>.ch" on nine channels in
// ten, numbers from the source on most, logos and catch-up on some.
QList<Channel> channels(qsizetype count);

// Shaped like a refreshed guide: `channels` channels ("guide<i>.ch") of half-hour programmes from
// 6 hours before `day` onwards, a description on every one and an image on some.
EPGProgramme programme(qint64 i, Instant day, qint64 channels = 1000);
Stream<EPGProgramme> programmes(qint64 count, Instant day, qint64 channels = 1000);

// Shaped like a large portal's film list: 200 categories, a poster, rating and year on most, the
// time it was added (before `now`) on nine in ten. A series list has the same shape.
VODItem movie(qint64 i, Instant now, VODKind kind = VODKind::movie);
Stream<VODItem> movies(qint64 count, Instant now, VODKind kind = VODKind::movie);

}
