// xtream_lists KIND LIST [CATEGORIES] [--records | --through-qt]
//
// Decodes a portal list answer read from LIST the way XtreamClient does once the bodies have
// arrived, and prints the number of records and the time the decoding took in this process, as
// wall time and as CPU time (which varies less on a busy shared machine).
// KIND is live (Channel records), movies or series (VODItem records). CATEGORIES is the answer
// to the matching category action; without it every record falls into the default group.
//   --records     only the list of wire records (no mapping to Channel or VODItem), as json.load
//                 gives dictionaries only
//   --through-qt  the wire records through QJsonDocument and the records' readJson, the road
//                 every list took before the list reader

#include "Core/Runtime/Json.h"
#include "Core/Runtime/JsonError.h"
#include "Network/Xtream/XtreamClient.h"
#include "Network/Xtream/XtreamListReader.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>

#include <cstdio>
#include <ctime>
#include <memory>

namespace {

int usage()
{
    std::fprintf(stderr, "usage: xtream_lists live|movies|series LIST [CATEGORIES] [--records | --through-qt]\n");
    return 2;
}

// What was decoded is kept until the time has been taken, as json.load's result is: freeing it
// is no part of decoding.
std::shared_ptr<void> kept;

template <class T> qsizetype keep(QList<T> list)
{
    const qsizetype count = list.size();
    kept = std::make_shared<QList<T>>(std::move(list));
    return count;
}

template <class Record> qsizetype records(QByteArray list)
{
    return keep(XtreamListReader::readList<Record>(std::move(list)));
}

template <class Record> qsizetype throughQt(const QByteArray &list)
{
    return keep(Json::ArrayReader(Json::parseArray(list)).map(&Record::readJson));
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QStringList arguments = app.arguments();
    const bool onlyRecords = arguments.removeAll(QStringLiteral("--records")) > 0;
    const bool oldRoad = arguments.removeAll(QStringLiteral("--through-qt")) > 0;
    if (arguments.size() < 3 || arguments.size() > 4)
        return usage();
    const QString kind = arguments.at(1);
    if (kind != u"live" && kind != u"movies" && kind != u"series")
        return usage();

    const auto read = [](const QString &path, QByteArray &bytes) {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly)) {
            std::fprintf(stderr, "cannot read %s\n", qPrintable(path));
            return false;
        }
        bytes = file.readAll();
        return true;
    };
    QByteArray list;
    QByteArray categories = "[]";
    if (!read(arguments.at(2), list) || (arguments.size() == 4 && !read(arguments.at(3), categories)))
        return 1;

    QElapsedTimer timer;
    timer.start();
    const std::clock_t cpuStart = std::clock();
    qsizetype count = 0;
    try {
        if (onlyRecords || oldRoad) {
            if (kind == u"live")
                count = oldRoad ? throughQt<XtreamLiveStreamDTO>(list) : records<XtreamLiveStreamDTO>(std::move(list));
            else if (kind == u"movies")
                count = oldRoad ? throughQt<XtreamVODStreamDTO>(list) : records<XtreamVODStreamDTO>(std::move(list));
            else
                count = oldRoad ? throughQt<XtreamSeriesDTO>(list) : records<XtreamSeriesDTO>(std::move(list));
        } else if (kind == u"live") {
            count = keep(XtreamClient::decodeLiveChannels(std::move(categories), std::move(list)));
        } else {
            const QHash<QString, QString> groups = XtreamClient::decodeCategoryNames(std::move(categories));
            count = keep(XtreamClient::decodeItems(
                kind == u"movies" ? VODKind::movie : VODKind::series, std::move(list), groups));
        }
    } catch (const JsonError &) {
        std::fprintf(stderr, "the list does not read\n");
        return 1;
    }
    std::printf("%lld records, %.3f s, CPU %.3f s\n", static_cast<long long>(count), double(timer.nsecsElapsed()) / 1e9,
        double(std::clock() - cpuStart) / CLOCKS_PER_SEC);
    return 0;
}
