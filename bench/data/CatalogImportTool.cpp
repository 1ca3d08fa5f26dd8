// Usage: catalog_import parse|store|full <playlist> [<playlist> ...]
//
// Takes the playlists, joined into one file, to a current catalog in a fresh store and prints
// the wall time of the measured part and the process's peak memory:
//   parse  the playlist source's channel stream pulled to its end (no store);
//   store  the same channels, parsed beforehand into memory, imported from a list;
//   full   the channel stream imported while it is parsed: the live catalog's real road.
// Run each mode in its own process: the peak memory is the process's.

#include "Data/Catalog/PersistedCatalogRepository.h"
#include "Network/Http/FileDownloader.h"
#include "Network/M3U/M3UPlaylistSource.h"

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
        std::fprintf(stderr, "usage: catalog_import parse|store|full <playlist>...\n");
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
    } else {
        std::fprintf(stderr, "unknown mode %s\n", qPrintable(mode));
        return 2;
    }
    const qint64 elapsed = timer.elapsed();
    std::printf("%s: %lld channels, %lld ms, max RSS %ld KiB\n", qPrintable(mode), static_cast<long long>(channels),
        static_cast<long long>(elapsed), peakKilobytes());
    return 0;
}
