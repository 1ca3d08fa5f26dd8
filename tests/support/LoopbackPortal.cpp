/*
 * Scripts a single LoopbackHttpServer as a whole media portal: a JSON API behind a sign-in, a
 * programme guide, live streams, films, images and HLS lists. The constructor does all the work,
 * and it listens first because many answers contain the server's own address with its port. Guide,
 * media and images are read once at construction, while the JSON answers are read from disk at
 * each API request. Paths that cannot be listed in advance go to the fallback.
 */
#include "tests/support/LoopbackPortal.h"

#include <QDateTime>
#include <QFile>
#include <QRegularExpression>
#include <QUrlQuery>

namespace {

// A file that cannot be opened ends the process, so a test never goes on with an empty answer. For
// JSON files this can happen as late as the request that needs them.
QByteArray testData(const QString &name)
{
    QFile file(QStringLiteral(ONDIVO_TEST_DATA "/") + name);
    if (!file.open(QIODevice::ReadOnly))
        qFatal("missing test data %s", qPrintable(name));
    return file.readAll();
}

// Converts to UTC first, so the fixed "+0000" is right for a time in any zone: 18:30 at +02:00 is
// written as 163000 +0000.
QString xmltvTime(const QDateTime &time)
{
    return time.toUTC().toString(QStringLiteral("yyyyMMddHHmmss")) + QStringLiteral(" +0000");
}

}

LoopbackPortal::LoopbackPortal()
{
    if (!server.listen())
        qFatal("no loopback port");
    // Logos and posters name the server they come from.
    const QByteArray self = server.address().toUtf8();
    // Holds the address by value, because the lambda is copied into the route's handler and is
    // still called after the constructor has returned.
    const auto answer = [self](const QString &name) {
        QByteArray body = testData(QStringLiteral("portal/") + name);
        body.replace("@SERVER@", self);
        return LoopbackHttpServer::Response { 200, {}, { { "Content-Type", "application/json" } }, body };
    };

    server.route(QStringLiteral("/player_api.php"), [answer](const LoopbackHttpServer::Request &request) {
        const QUrlQuery query(request.query);
        // A wrong sign-in still gets status 200; only "auth":0 in the body tells the client that
        // it was refused.
        if (query.queryItemValue(QStringLiteral("username")) != QStringLiteral("anna")
            || query.queryItemValue(QStringLiteral("password")) != QStringLiteral("geheim"))
            return LoopbackHttpServer::Response { 200, {}, { { "Content-Type", "application/json" } },
                R"({"user_info":{"auth":0}})" };
        const QString action = query.queryItemValue(QStringLiteral("action"));
        // A request with valid credentials and no action is the sign-in itself.
        if (action.isEmpty())
            return answer(QStringLiteral("login.json"));
        static const QMap<QString, QString> files { { QStringLiteral("get_live_categories"),
                                                        QStringLiteral("live_categories.json") },
            { QStringLiteral("get_live_streams"), QStringLiteral("live_streams.json") },
            { QStringLiteral("get_vod_categories"), QStringLiteral("vod_categories.json") },
            { QStringLiteral("get_vod_streams"), QStringLiteral("vod_streams.json") },
            { QStringLiteral("get_series_categories"), QStringLiteral("series_categories.json") },
            { QStringLiteral("get_series"), QStringLiteral("series.json") } };
        if (files.contains(action))
            return answer(files.value(action));
        // Details exist only for the catalog's own items; any other number is unknown.
        static const QRegularExpression knownID(QStringLiteral("^(501|502|601)$"));
        // The id is checked before it becomes part of a file name, since testData() would end the
        // process on a missing file. An id that does not match falls through to the 404 below, as
        // does an unknown action.
        if (action == QStringLiteral("get_vod_info")
            && knownID.match(query.queryItemValue(QStringLiteral("vod_id"))).hasMatch())
            return answer(QStringLiteral("vod_info_%1.json").arg(query.queryItemValue(QStringLiteral("vod_id"))));
        if (action == QStringLiteral("get_series_info")
            && knownID.match(query.queryItemValue(QStringLiteral("series_id"))).hasMatch())
            return answer(QStringLiteral("series_info_%1.json").arg(query.queryItemValue(QStringLiteral("series_id"))));
        return LoopbackHttpServer::Response { 404 };
    });

    // "@N@" in the guide is the start of the hour-long slot N slots after the one running now.
    const QDateTime slotZero = QDateTime::currentDateTimeUtc().addSecs(-1800);
    // Slot 0 began 1800 seconds ago, so it is half over: "@-1@" becomes the time 90 minutes ago
    // and "@2@" the time 90 minutes ahead. The times are fixed at construction, so slot 0 stops
    // being the current one after half an hour.
    QString guide = QString::fromUtf8(testData(QStringLiteral("portal/guide.xml")));
    static const QRegularExpression slot(QStringLiteral("@(-?\\d+)@"));
    // Searches from the start after each replacement, because the inserted time has another length
    // than the placeholder and old offsets no longer fit. The loop ends since a time contains no
    // "@".
    for (QRegularExpressionMatch match = slot.match(guide); match.hasMatch(); match = slot.match(guide))
        guide.replace(match.capturedStart(), match.capturedLength(),
            xmltvTime(slotZero.addSecs(match.captured(1).toInt() * 3600)));
    server.route(QStringLiteral("/xmltv.php"), LoopbackHttpServer::Response { .body = guide.toUtf8() });

    const QByteArray live = testData(QStringLiteral("media/live.ts"));
    for (int id : { 101, 102, 103, 104 }) {
        // Chunked, so the stream announces no length, although the body is a finite file.
        server.route(QStringLiteral("/live/anna/geheim/%1.ts").arg(id),
            LoopbackHttpServer::Response { .body = live, .chunked = true });
        server.route(QStringLiteral("/logos/%1.png").arg(id),
            LoopbackHttpServer::Response { .headers = { { "Content-Type", "image/png" } },
                .body = testData(QStringLiteral("portal/logo-%1.png").arg(id)) });
    }
    const QByteArray movie = testData(QStringLiteral("media/movie.mp4"));
    // Sent with a length and without a scripted Content-Range, so the server's own Range handling
    // stays on for films and episodes.
    const LoopbackHttpServer::Response film { .headers = { { "Content-Type", "video/mp4" } }, .body = movie };
    for (int id : { 501, 502 })
        server.route(QStringLiteral("/movie/anna/geheim/%1.mp4").arg(id), film);
    for (int id : { 6011, 6012, 6021, 6022 })
        server.route(QStringLiteral("/series/anna/geheim/%1.mp4").arg(id), film);
    for (int id : { 501, 502, 601 })
        server.route(QStringLiteral("/posters/%1.png").arg(id),
            LoopbackHttpServer::Response { .headers = { { "Content-Type", "image/png" } },
                .body = testData(QStringLiteral("portal/poster-%1.png").arg(id)) });

    // Both the live channels' HLS form and the archive of any channel at any time are one
    // segment of the live stream; the archive is a finished recording, the live list never ends.
    server.route(QStringLiteral("/hls/segment.ts"),
        LoopbackHttpServer::Response { .headers = { { "Content-Type", "video/mp2t" } }, .body = live });
    const QByteArray segment = "#EXTINF:8.0,\n" + self + "/hls/segment.ts\n";
    const QByteArray header = "#EXTM3U\n#EXT-X-VERSION:3\n#EXT-X-TARGETDURATION:8\n#EXT-X-MEDIA-SEQUENCE:0\n";
    // Has no end tag, so a player takes the list as live and keeps reloading it, getting the same
    // single segment each time.
    const LoopbackHttpServer::Response liveList { .headers = { { "Content-Type", "application/vnd.apple.mpegurl" } },
        .body = header + segment };
    for (int id : { 101, 102, 103, 104 })
        server.route(QStringLiteral("/live/anna/geheim/%1.m3u8").arg(id), liveList);
    const LoopbackHttpServer::Response archive { .headers = { { "Content-Type", "application/vnd.apple.mpegurl" } },
        .body = header + "#EXT-X-PLAYLIST-TYPE:VOD\n" + segment + "#EXT-X-ENDLIST\n" };
    // Archive paths vary with channel and time, so they are matched by prefix and suffix. The
    // query is not part of the path and cannot spoil the suffix check. The fallback takes the
    // place of the server's built-in 404 and has to return one itself.
    server.setFallback([archive](const LoopbackHttpServer::Request &request) {
        if (request.path.startsWith(QStringLiteral("/timeshift/anna/geheim/")) && request.path.endsWith(u".m3u8"))
            return archive;
        return LoopbackHttpServer::Response { 404 };
    });
}
