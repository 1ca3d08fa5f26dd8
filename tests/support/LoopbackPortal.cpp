#include "tests/support/LoopbackPortal.h"

#include <QDateTime>
#include <QFile>
#include <QUrlQuery>

namespace {

QByteArray media(const QString &name)
{
    QFile file(QStringLiteral(ONDIVO_TEST_DATA "/media/") + name);
    if (!file.open(QIODevice::ReadOnly))
        qFatal("missing test media %s", qPrintable(name));
    return file.readAll();
}

LoopbackHttpServer::Response json(const QByteArray &body)
{
    return LoopbackHttpServer::Response { 200, {}, { { "Content-Type", "application/json" } }, body };
}

QString xmltvTime(const QDateTime &time)
{
    return time.toUTC().toString(QStringLiteral("yyyyMMddHHmmss")) + QStringLiteral(" +0000");
}

}

LoopbackPortal::LoopbackPortal()
{
    if (!server.listen())
        qFatal("no loopback port");
    server.route(QStringLiteral("/player_api.php"), [](const LoopbackHttpServer::Request &request) {
        const QUrlQuery query(request.query);
        if (query.queryItemValue(QStringLiteral("username")) != QStringLiteral("anna")
            || query.queryItemValue(QStringLiteral("password")) != QStringLiteral("geheim"))
            return json(R"({"user_info":{"auth":0}})");
        const QString action = query.queryItemValue(QStringLiteral("action"));
        if (action.isEmpty())
            return json(R"({"user_info":{"username":"anna","password":"geheim","auth":1,"status":"Active",)"
                        R"("exp_date":"1900000000","max_connections":"2","allowed_output_formats":["ts"]},)"
                        R"("server_info":{"timezone":"Europe\/Zurich","timestamp_now":1765980141}})");
        if (action == QStringLiteral("get_live_categories"))
            return json(R"([{"category_id":"1","category_name":"Nachrichten"},)"
                        R"({"category_id":"2","category_name":"Sport"}])");
        if (action == QStringLiteral("get_live_streams"))
            return json(R"([{"num":1,"name":"Das Erste","stream_id":101,"category_id":"1","epg_channel_id":"ard.de"},)"
                        R"({"num":2,"name":"ZDF","stream_id":102,"category_id":"1","epg_channel_id":"zdf.de"},)"
                        R"({"num":3,"name":"Sport1","stream_id":103,"category_id":"2"}])");
        if (action == QStringLiteral("get_vod_categories"))
            return json(R"([{"category_id":"10","category_name":"Krimi"}])");
        if (action == QStringLiteral("get_vod_streams"))
            return json(R"([{"num":1,"name":"Der Film","stream_type":"movie","stream_id":501,)"
                        R"("category_id":"10","container_extension":"mp4","added":"1700000000"}])");
        if (action == QStringLiteral("get_series_categories") || action == QStringLiteral("get_series"))
            return json("[]");
        return LoopbackHttpServer::Response { 404 };
    });

    const QDateTime hour = QDateTime::currentDateTimeUtc().addSecs(-1800);
    QByteArray guide = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<tv>\n";
    for (const char *channel : { "ard.de", "zdf.de" }) {
        for (int slot = 0; slot < 3; ++slot) {
            guide += QStringLiteral(
                "<programme start=\"%1\" stop=\"%2\" channel=\"%3\"><title>%4 %5</title></programme>\n")
                         .arg(xmltvTime(hour.addSecs(slot * 3600)), xmltvTime(hour.addSecs((slot + 1) * 3600)),
                             QLatin1String(channel), QStringLiteral("Sendung"), QString::number(slot))
                         .toUtf8();
        }
    }
    guide += "</tv>\n";
    server.route(QStringLiteral("/xmltv.php"), LoopbackHttpServer::Response { .body = guide });

    const QByteArray live = media(QStringLiteral("live.ts"));
    for (int id : { 101, 102, 103 })
        server.route(QStringLiteral("/live/anna/geheim/%1.ts").arg(id),
            LoopbackHttpServer::Response { .body = live, .chunked = true });
    server.route(QStringLiteral("/movie/anna/geheim/501.mp4"),
        LoopbackHttpServer::Response {
            .headers = { { "Content-Type", "video/mp4" } }, .body = media(QStringLiteral("movie.mp4")) });
}
