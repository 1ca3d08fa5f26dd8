#include "Core/Records/Channel.h"
#include "Network/M3U/M3UMediaClassifier.h"
#include "Network/M3U/M3UParallelParser.h"
#include "Network/M3U/M3UPlaylistSource.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QSet>

#include <cstdio>
#include <variant>

namespace {

// The live catalog's own road: the playlist source's channel stream, pulled to its end.
int countStream(const QString &file)
{
    const auto url = Url::fromLocalFile(QFileInfo(file).absoluteFilePath());
    const M3UPlaylistSource source(*url, FileDownloader::function());
    try {
        Stream<Channel> channels = QCoro::waitFor(source.streamChannels());
        qint64 live = 0;
        QSet<QString> groups;
        while (const std::optional<Channel> channel = channels.nextBlocking()) {
            ++live;
            groups.insert(channel->groupName);
        }
        std::printf("live %lld\ngroups %lld\n", live, qint64(groups.size()));
    } catch (const std::exception &error) {
        std::fprintf(stderr, "%s\n", error.what());
        return 1;
    }
    return 0;
}

} // namespace

// m3u_count [--threads N | --stream] FILE: runs a playlist file through the catalog's own path
// (parser, classifier, and for live entries the Channel with its content identity) and prints
// the counts of live channels, movies, episodes and live groups. --stream takes the playlist
// source's channel stream instead, which gives live channels only.
int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QStringList arguments = app.arguments();
    arguments.removeFirst();
    M3UParallelParser::Options options;
    if (arguments.size() == 3 && arguments.at(0) == u"--threads") {
        options.threads = arguments.at(1).toInt();
        arguments.remove(0, 2);
    }
    if (arguments.size() == 2 && arguments.at(0) == u"--stream")
        return countStream(arguments.at(1));
    if (arguments.size() != 1) {
        std::fprintf(stderr, "usage: m3u_count [--threads N | --stream] FILE\n");
        return 2;
    }

    using Item = std::variant<Channel, M3UMediaClassifier::Movie, M3UMediaClassifier::Episode>;
    qint64 live = 0;
    qint64 movies = 0;
    qint64 episodes = 0;
    QSet<QString> groups;
    try {
        const M3UParseResult result = M3UParallelParser::parseFile<Item>(
            arguments.at(0),
            [](PlaylistEntry &&entry) -> std::optional<Item> {
                M3UMediaClassifier::Kind kind = M3UMediaClassifier::classify(entry);
                if (std::holds_alternative<M3UMediaClassifier::Live>(kind))
                    return Item(Channel::fromPlaylistEntry(std::move(entry)));
                if (auto *episode = std::get_if<M3UMediaClassifier::Episode>(&kind))
                    return Item(std::move(*episode));
                return Item(M3UMediaClassifier::Movie());
            },
            [&](Item &&item) {
                if (const auto *channel = std::get_if<Channel>(&item)) {
                    ++live;
                    groups.insert(channel->groupName);
                } else if (std::holds_alternative<M3UMediaClassifier::Movie>(item)) {
                    ++movies;
                } else {
                    ++episodes;
                }
            },
            CancellationToken(), options);
        std::printf("live %lld\nmovies %lld\nepisodes %lld\ngroups %lld\nskipped %lld\n", live, movies, episodes,
            qint64(groups.size()), result.skippedCount);
    } catch (const std::exception &error) {
        std::fprintf(stderr, "%s\n", error.what());
        return 1;
    }
    return 0;
}
