/*
 * Times three ways through one generated playlist: the stream parser alone, the parallel parser
 * with classifying and channel building, and the playlist source's channel stream. They share the
 * file from playlistPath(), made on first use, and count what reaches them so the work can't be
 * optimized away. Each rate is based on all entries of the file, which keeps the three comparable
 * although two of them deliver live channels only.
 */
#include "Core/Records/Channel.h"
#include "Network/M3U/M3UMediaClassifier.h"
#include "Network/M3U/M3UParallelParser.h"
#include "Network/M3U/M3UPlaylistSource.h"
#include "Network/M3U/M3UStreamParser.h"
#include "bench/m3u/M3UPlaylistGenerator.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

constexpr qint64 kEntries = 200'000;

// One generated playlist for the whole run, removed with the process's temporary folder.
const QString &playlistPath()
{
    static QTemporaryDir dir;
    static const QString path = [] {
        const QString file = dir.filePath(QStringLiteral("generated.m3u"));
        // Leaving the lambda closes this file, so every byte is written out before a benchmark
        // gets the path.
        QFile out(file);
        if (!out.open(QIODevice::WriteOnly))
            qFatal("cannot write the generated playlist");
        M3UPlaylistGenerator::write(out, kEntries);
        return file;
    }();
    return path;
}

void parseOnly(benchmark::State &state)
{
    // Fetched ahead of the loop, so generating the file isn't timed.
    const QString &path = playlistPath();
    for (auto _ : state) {
        qint64 entries = 0;
        M3UStreamParser::parseFile(path, [&entries](PlaylistEntry &&) { ++entries; });
        benchmark::DoNotOptimize(entries);
    }
    state.SetItemsProcessed(state.iterations() * kEntries);
}

// What the live catalog does with each entry: classify it and make live ones channels.
void catalogPath(benchmark::State &state)
{
    const QString &path = playlistPath();
    M3UParallelParser::Options options;
    options.threads = int(state.range(0));
    for (auto _ : state) {
        qint64 channels = 0;
        M3UParallelParser::parseFile<Channel>(
            path,
            [](PlaylistEntry &&entry) -> std::optional<Channel> {
                // An empty result drops the entry: movies and episodes cost their parsing and
                // classifying but never reach the counter.
                if (!M3UMediaClassifier::isLive(entry))
                    return std::nullopt;
                return Channel::fromPlaylistEntry(std::move(entry));
            },
            [&channels](Channel &&) { ++channels; }, CancellationToken(), options);
        benchmark::DoNotOptimize(channels);
    }
    state.SetItemsProcessed(state.iterations() * kEntries);
}

// The live catalog's own road: the playlist source's channel stream, pulled to its end.
void channelStream(benchmark::State &state)
{
    // waitFor runs an event loop, which needs an application object. Qt keeps referring to argc
    // and argv, hence the statics.
    static int argc = 1;
    static char name[] = "m3u_bench";
    static char *argv[] = { name, nullptr };
    static QCoreApplication application(argc, argv);
    const M3UPlaylistSource source(*Url::fromLocalFile(playlistPath()), FileDownloader::function());
    for (auto _ : state) {
        Stream<Channel> channels = QCoro::waitFor(source.streamChannels());
        qint64 count = 0;
        while (channels.nextBlocking())
            ++count;
        benchmark::DoNotOptimize(count);
    }
    state.SetItemsProcessed(state.iterations() * kEntries);
}

} // namespace

BENCHMARK(parseOnly)->Unit(benchmark::kMillisecond);
// 1: the calling thread alone; 0: one worker per processor.
BENCHMARK(catalogPath)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(channelStream)->Unit(benchmark::kMillisecond)->UseRealTime();
