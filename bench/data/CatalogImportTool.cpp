// Usage: catalog_import parse|store|full|floor <playlist> [<playlist> ...]
//
// Takes the playlists, joined into one file, to a current catalog in a fresh store and prints
// the wall time of the measured part and the process's peak memory:
//   parse  the playlist source's channel stream pulled to its end (no store);
//   store  the same channels, parsed beforehand into memory, imported from a list;
//   full   the channel stream imported while it is parsed: the live catalog's real road;
//   floor  the same channels' rows, made beforehand, stored by SQLite alone the fastest way it
//          allows into the catalog's own table and indexes (StoreFloor.h).
// Run each mode in its own process: the peak memory is the process's.

#include "Data/Catalog/ChannelRecord.h"
#include "Data/Catalog/PersistedCatalogRepository.h"
#include "Network/Http/FileDownloader.h"
#include "Network/M3U/M3UPlaylistSource.h"
#include "bench/data/StoreFloor.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <cstdio>
#include <sys/resource.h>

namespace {

const QUuid kProfile = QUuid::fromString(QStringLiteral("6f1c2b1e-0b7d-4c55-9d2a-3b7e1f0a9c01"));

Stream<Channel> channelStream(const QString &path)
{
    const M3UPlaylistSource source(*Url::fromLocalFile(path), FileDownloader::function());
    return QCoro::waitFor(source.streamChannels());
}

long peakKilobytes()
{
    rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

}

int main(int argc, char *argv[])
{
    QCoreApplication application(argc, argv);
    const QStringList arguments = application.arguments();
    if (arguments.size() < 3) {
        std::fprintf(stderr, "usage: catalog_import parse|store|full|floor <playlist>...\n");
        return 2;
    }
    const QString mode = arguments.at(1);
    QTemporaryDir folder;
    const QString joined = folder.filePath(QStringLiteral("joined.m3u"));
    {
        QFile out(joined);
        if (!out.open(QIODevice::WriteOnly))
            return 1;
        for (const QString &path : arguments.mid(2)) {
            QFile in(path);
            if (!in.open(QIODevice::ReadOnly)) {
                std::fprintf(stderr, "cannot read %s\n", qPrintable(path));
                return 1;
            }
            while (!in.atEnd())
                out.write(in.read(1 << 20));
            out.write("\n");
        }
    }
    StoreConfiguration configuration;
    configuration.name = QStringLiteral("Catalog");
    configuration.folder = folder.path();
    PersistedCatalogRepository repository = PersistedCatalogRepository::open(configuration);

    QElapsedTimer timer;
    qint64 channels = 0;
    if (mode == QLatin1String("parse")) {
        timer.start();
        Stream<Channel> stream = channelStream(joined);
        while (stream.nextBlocking())
            ++channels;
    } else if (mode == QLatin1String("store")) {
        QList<Channel> parsed;
        Stream<Channel> stream = channelStream(joined);
        while (std::optional<Channel> next = stream.nextBlocking())
            parsed.append(std::move(*next));
        channels = parsed.size();
        timer.start();
        QCoro::waitFor(repository.importChannels(kProfile, Stream<Channel>::fromList(std::move(parsed))));
    } else if (mode == QLatin1String("full")) {
        timer.start();
        QCoro::waitFor(repository.importChannels(kProfile, channelStream(joined)));
        for (const ChannelGroup &group : QCoro::waitFor(repository.groups(kProfile)))
            channels += group.channelCount;
    } else if (mode == QLatin1String("floor")) {
        StoreFloor::Rows rows(14);
        Stream<Channel> stream = channelStream(joined);
        const QByteArray profile = kProfile.toRfc4122();
        qint64 position = 0;
        while (std::optional<Channel> next = stream.nextBlocking()) {
            const ChannelRecord row = ChannelRecord::make(*next, kProfile, 1, position++);
            rows.addBlob(profile);
            rows.add(row.importID);
            rows.add(row.channelID);
            rows.add(row.name);
            rows.add(row.xtreamStreamID);
            rows.add(row.urlString);
            rows.add(row.logoURLString);
            rows.add(row.groupName);
            rows.add(row.epgChannelID);
            rows.add(row.archiveDays);
            rows.add(row.catchupType);
            rows.add(row.catchupTemplate);
            rows.add(row.sortIndex);
            rows.add(row.foldedName);
        }
        const QString table = QStringLiteral("ChannelRecord");
        const std::optional<StoreFloor::Schema> schema
            = StoreFloor::schemaOf(folder.filePath(QStringLiteral("Catalog.sqlite")), table);
        if (!schema) {
            std::fprintf(stderr, "no schema of %s\n", qPrintable(table));
            return 1;
        }
        const std::optional<StoreFloor::Timing> timing
            = StoreFloor::store(folder.filePath(QStringLiteral("floor.sqlite")), *schema, table, rows);
        if (!timing)
            return 1;
        std::printf("floor: %lld channels, %lld ms (rows %lld ms, indexes %lld ms), max RSS %ld KiB\n",
            static_cast<long long>(timing->rows), static_cast<long long>(timing->total()),
            static_cast<long long>(timing->insertMilliseconds), static_cast<long long>(timing->indexMilliseconds),
            peakKilobytes());
        return 0;
    } else {
        std::fprintf(stderr, "unknown mode %s\n", qPrintable(mode));
        return 2;
    }
    const qint64 elapsed = timer.elapsed();
    std::printf("%s: %lld channels, %lld ms, max RSS %ld KiB\n", qPrintable(mode), static_cast<long long>(channels),
        static_cast<long long>(elapsed), peakKilobytes());
    return 0;
}
