#include "Core/Runtime/Json.h"
#include "Core/Runtime/JsonError.h"
#include "Network/Xtream/XtreamCategoryDTO.h"
#include "Network/Xtream/XtreamClient.h"
#include "Network/Xtream/XtreamListReader.h"
#include "Network/Xtream/XtreamLiveStreamDTO.h"
#include "Network/Xtream/XtreamSeriesDTO.h"
#include "Network/Xtream/XtreamVODStreamDTO.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QHash>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <optional>

namespace {

// The client's own mapping of each list onto what it keeps: a record it cannot use is left out,
// so that the joining of runs that kept nothing is crossed too.
const QHash<QString, QString> kGroups { { QStringLiteral("1"), QStringLiteral("Eins") } };

std::optional<Channel> mapped(XtreamLiveStreamDTO &&stream)
{
    return XtreamClient::makeChannel(stream, kGroups);
}

std::optional<VODItem> mapped(XtreamVODStreamDTO &&movie)
{
    return XtreamClient::makeMovieItem(movie, kGroups);
}

std::optional<VODItem> mapped(XtreamSeriesDTO &&series)
{
    return XtreamClient::makeSeriesItem(series, kGroups);
}

// Either road's outcome: the records, or none when it refuses the body.
template <class Read> auto outcome(Read read) -> std::optional<decltype(read())>
{
    try {
        return read();
    } catch (const JsonError &) {
        return std::nullopt;
    }
}

// Qt's reading of the body: the plain road, which decides whatever the fast one refuses.
template <class Record> QList<Record> recordsThroughQt(const QByteArray &body)
{
    return Json::ArrayReader(Json::parseArray(body)).map(&Record::readJson);
}

template <class Record> void compareRecords(const QByteArray &body, XtreamListReader::Layout layout)
{
    if (outcome([&] { return XtreamListReader::readList<Record>(body, layout); })
        != outcome([&] { return recordsThroughQt<Record>(body); }))
        std::abort();
}

template <class Record, class Out>
void compareMapped(const QByteArray &body, XtreamListReader::Layout layout, qsizetype pieceSize)
{
    const auto map = [](Record &&record) { return mapped(std::move(record)); };
    const auto plain = [&] {
        QList<Out> made;
        for (Record &record : recordsThroughQt<Record>(body)) {
            if (std::optional<Out> one = map(std::move(record)))
                made.append(std::move(*one));
        }
        return made;
    };
    const auto reference = outcome(plain);
    if (outcome([&] { return XtreamListReader::mapList<Record, Out>(body, map, layout); }) != reference)
        std::abort();
    // The list read while it arrives in pieces of pieceSize bytes; a body it gives back goes to
    // the road above, as the client does.
    const auto streamed = [&] {
        XtreamListReader::MapStream<Record, Out> stream(map, body.size(), layout);
        for (qsizetype at = 0; at < body.size(); at += pieceSize)
            stream.receive(QByteArrayView(body).sliced(at, std::min(pieceSize, body.size() - at)));
        stream.finish();
        if (std::optional<QList<Out>> made = stream.take())
            return *std::move(made);
        const QByteArray returned = stream.takeBody();
        if (returned != body)
            std::abort();
        return XtreamListReader::mapList<Record, Out>(returned, map, layout);
    };
    if (outcome(streamed) != reference)
        std::abort();
}

} // namespace

// A portal's list read by the fast reader must give the records that Qt's reader gives, in the
// same order, or fail where Qt's reader fails, however the list is cut. The first byte chooses
// the record and the road (each record, or what the client keeps of them), the second how
// small the slices are and how many threads cut and read them, so that a short list crosses the
// boundaries that only a long one meets otherwise. What the client keeps is also read while the
// list arrives in pieces, against the same plain road.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 2)
        return 0;
    const QByteArray body(reinterpret_cast<const char *>(data + 2), qsizetype(size - 2));
    XtreamListReader::Layout layout;
    layout.sliceBytes = 1 + (data[1] & 0x1F);
    layout.threads = 1 + (data[1] >> 5) % XtreamListReader::kMaxThreads;
    if ((data[1] & 0xE0) == 0xE0)
        layout = XtreamListReader::Layout();
    // The rest of the first byte: how small the pieces are in which a list arrives.
    const qsizetype pieceSize = 1 + data[0] / 7 % 64;
    switch (data[0] % 7) {
    case 0:
        compareRecords<XtreamCategoryDTO>(body, layout);
        break;
    case 1:
        compareRecords<XtreamLiveStreamDTO>(body, layout);
        break;
    case 2:
        compareRecords<XtreamVODStreamDTO>(body, layout);
        break;
    case 3:
        compareRecords<XtreamSeriesDTO>(body, layout);
        break;
    case 4:
        compareMapped<XtreamLiveStreamDTO, Channel>(body, layout, pieceSize);
        break;
    case 5:
        compareMapped<XtreamVODStreamDTO, VODItem>(body, layout, pieceSize);
        break;
    default:
        compareMapped<XtreamSeriesDTO, VODItem>(body, layout, pieceSize);
        break;
    }
    return 0;
}
