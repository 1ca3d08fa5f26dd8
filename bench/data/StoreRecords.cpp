/*
 * Generates channels, programmes and films whose fields depend only on their index and the given
 * arguments, so every run stores the same data. Remainders of the index decide which optional
 * fields stay empty, which gives a fixed mix of full and sparse records. Programmes and films come
 * as lazy streams that make one record per pull, so a large count needs no list in memory.
 */
#include "bench/data/StoreRecords.h"

namespace StoreRecords {

QList<Channel> channels(qsizetype count)
{
    QList<Channel> channels;
    channels.reserve(count);
    // Channel 70, for example, has no guide id, seven archive days and no source number, since 70
    // divides by 10, 7 and 5.
    for (qsizetype i = 0; i < count; ++i) {
        Channel channel;
        channel.id = QStringLiteral("m3u-%1").arg(quint64(i) * 2654435761ULL % 0xFFFFFFFFFULL, 0, 36);
        channel.name = QStringLiteral("Kanal %1 Zürich HD").arg(i);
        channel.source
            = ChannelSource::url(*Url::parse(QStringLiteral("http://portal.example:8080/live/user/pass/%1.ts").arg(i)));
        channel.logoURL = Url::parse(QStringLiteral("http://logos.example/%1.png").arg(i));
        channel.groupName = QStringLiteral("Gruppe %1").arg(i % 400);
        // The id has the form that programme() uses, so guide rows and channels can be matched.
        if (i % 10 != 0)
            channel.epgChannelID = QStringLiteral("guide%1.ch").arg(i);
        if (i % 7 == 0) {
            channel.archiveDays = 7;
            channel.catchupType = QStringLiteral("default");
        }
        if (i % 5 != 0)
            channel.sourceNumber = i + 1;
        channels.append(std::move(channel));
    }
    return channels;
}

// Fills one half-hour slot across all channels before the next, so each channel's programmes
// follow without gaps. With 100 channels, i = 250 is guide50.ch in slot 2, starting five hours
// before day. The channel count must not be zero.
EPGProgramme programme(qint64 i, Instant day, qint64 channels)
{
    const qint64 channel = i % channels;
    const Instant start = day.addingSeconds(-6 * 3600.0 + 1800.0 * double(i / channels));
    EPGProgramme programme;
    programme.channelID = QStringLiteral("guide%1.ch").arg(channel);
    programme.start = start;
    programme.stop = start.addingSeconds(1800);
    programme.title = QStringLiteral("Sendung %1 aus Zürich").arg(i);
    programme.description = QStringLiteral("Eine Beschreibung der Sendung %1 mit einigen Sätzen Inhalt.").arg(i);
    if (i % 4 == 0)
        programme.iconURL = Url::parse(QStringLiteral("http://img.example/%1.jpg").arg(i));
    return programme;
}

Stream<EPGProgramme> programmes(qint64 count, Instant day, qint64 channels)
{
    return Stream<EPGProgramme>::lazy(
        [count, day, channels, next = qint64(0)]() mutable -> std::optional<EPGProgramme> {
            // The end is tested by equality, so count must not be negative. The counter lives in
            // the lambda, and each stream starts at 0.
            if (next == count)
                return std::nullopt;
            return programme(next++, day, channels);
        });
}

// Film 123 is in "Kategorie 123", rated 2.3, from 1960 + 58 = 2018, and added 4551 seconds before
// now. Every fifth film has no poster, rating or year.
VODItem movie(qint64 i, Instant now, VODKind kind)
{
    VODItem item;
    item.kind = kind;
    item.sourceID = 100'000 + i;
    item.name = QStringLiteral("Film %1 – Die Rückkehr").arg(i);
    item.groupName = QStringLiteral("Kategorie %1").arg(i % 200);
    if (i % 5 != 0) {
        item.posterURL = Url::parse(QStringLiteral("http://img.example/movie/%1.jpg").arg(i));
        item.rating = double(i % 100) / 10.0;
        item.year = QString::number(1960 + i % 65);
    }
    item.containerExtension = QStringLiteral("mkv");
    if (i % 10 != 0)
        item.addedAt = now.addingSeconds(-double(i * 37 % 5'000'000));
    return item;
}

Stream<VODItem> movies(qint64 count, Instant now, VODKind kind)
{
    return Stream<VODItem>::lazy([count, now, kind, next = qint64(0)]() mutable -> std::optional<VODItem> {
        if (next == count)
            return std::nullopt;
        return movie(next++, now, kind);
    });
}

}
