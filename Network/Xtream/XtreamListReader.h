#pragma once

#include "Core/Records/Channel.h"
#include "Core/Records/VODItem.h"
#include "Network/Http/HTTPClient.h"
#include "Network/Xtream/XtreamCategoryDTO.h"
#include "Network/Xtream/XtreamLiveStreamDTO.h"
#include "Network/Xtream/XtreamSeriesDTO.h"
#include "Network/Xtream/XtreamVODStreamDTO.h"

#include <QByteArray>
#include <QList>

#include <functional>
#include <memory>
#include <optional>

// Reads the large list answers of a portal (categories, live streams, movies, series) from the
// body's bytes straight into their wire records, without a QJsonDocument in between: a list of a
// few hundred thousand entries would otherwise cost several times its size in memory and most of
// its time in allocation.
//
// The rules are those of the records' own readJson: snake-case key matching, LossyString, strict
// records, one bad element fails the list. Where two keys of an element name the same field, the
// key that comes first in UTF-16 order wins, and of one key written twice the last value: the
// record is then what it would be had the object been read into a QJsonObject, so the outcome
// does not depend on the order in which a portal wrote its keys, nor on which reader read it.
//
// The list is parsed in slices of whole elements (about 256 KiB each) by a parser whose memory
// serves them all, so that reading costs little beyond the body itself, however long the list.
// Where the slices lie is found by walking the nesting, a long list in parts at once.
//
// Bodies the fast reader refuses (invalid JSON, but also what Qt's reader forgives: a control
// character inside a string, a lone surrogate, "1." or a byte-order mark; and any raw U+FEFF,
// which Qt's reader drops at the start of a string) are read once more with the records'
// readJson, which decides; so everything that read before still reads, a string reads the same
// on either road, and a body that is no JSON still fails.
class XtreamListReader
{
public:
    // The most threads that read one list.
    static constexpr qsizetype kMaxThreads = 4;

    // How a list is cut: slices of at least sliceBytes (whole elements), walked and read by at
    // most threads at once. The records do not depend on it; small values let a short list cross
    // the boundaries that only a long one meets otherwise.
    struct Layout
    {
        // The parser's own memory is several times the text it parses, and fresh memory is what a
        // large list costs most: slices of this size keep that memory small and reused.
        qsizetype sliceBytes = qsizetype(1) << 18;
        qsizetype threads = kMaxThreads;
    };

    // Calls sink with each element's record, in order. Throws JsonError when the body is not a
    // JSON array or an element does not read as Record; the elements before it have reached sink
    // by then, so a caller keeps nothing of a list that fails. The body is taken so that it can be
    // padded in place.
    // expect learns the number of elements before the first record arrives, so that a caller can
    // reserve room for what it makes of them. It marks the start of a reading: when the fast
    // reader meets what it refuses only part-way through the list, the list is read once more
    // from its start and expect is called again first. A caller that keeps what reaches sink
    // therefore starts afresh in expect, which is why it is required.
    template <class Record>
    static void forEach(QByteArray body, const std::function<void(Record &&)> &sink,
        const std::function<void(qsizetype)> &expect, Layout layout);
    template <class Record>
    static void forEach(
        QByteArray body, const std::function<void(Record &&)> &sink, const std::function<void(qsizetype)> &expect)
    {
        forEach<Record>(std::move(body), sink, expect, Layout());
    }

    // What a caller makes of one record; none leaves the record out. It runs on several threads
    // at once.
    template <class Record, class Out> using Map = std::function<std::optional<Out>(Record &&)>;

    // Every record through map, what it makes in the order of the list. A long list is read in
    // neighbouring runs of slices on the worker pool at once, and the runs are joined in order.
    // Throws as forEach does; nothing of a list that fails is returned.
    template <class Record, class Out>
    static QList<Out> mapList(QByteArray body, const Map<Record, Out> &map, Layout layout);
    template <class Record, class Out> static QList<Out> mapList(QByteArray body, const Map<Record, Out> &map)
    {
        return mapList<Record, Out>(std::move(body), map, Layout());
    }

    template <class Out> class Stream;
    template <class Record, class Out> class MapStream;

    // The whole list at once.
    template <class Record> static QList<Record> readList(QByteArray body, Layout layout)
    {
        QList<Record> records;
        forEach<Record>(
            std::move(body), [&records](Record &&record) { records.append(std::move(record)); },
            [&records](qsizetype count) {
                records.clear();
                records.reserve(count);
            },
            layout);
        return records;
    }
    template <class Record> static QList<Record> readList(QByteArray body)
    {
        return readList<Record>(std::move(body), Layout());
    }
};

// A list read while its body arrives, with the outcome of mapList on the whole body: the pieces
// are kept as they come and walked at once, and each slice of whole elements is read and mapped
// on the worker pool as soon as it is complete, so that reading overlaps the transfer. Where
// mapList would hand the body to Qt's reader, take() gives none, and the caller reads takeBody()
// on the plain road.
template <class Out> class XtreamListReader::Stream : public HTTPClient::BodyReceiver
{
public:
    // Once the body is complete, on the fetching thread.
    virtual void finish() = 0;
    // Waits until every slice begun has been read (on a worker thread: it blocks) and gives the
    // records in the order of the list. None when the body is not one whole list in plain JSON
    // (cut short, too large, a byte-order mark, or what the fast reader refuses): takeBody() then
    // goes to the plain road. Throws the failure of the first element that does not read, as
    // mapList does. Once, after finish().
    virtual std::optional<QList<Out>> take() = 0;
    // The whole body as it came, taken out of the stream, after take() has given none.
    virtual QByteArray takeBody() = 0;
};

template <class Record, class Out> class XtreamListReader::MapStream final : public Stream<Out>
{
public:
    // Past maxBytes nothing more is read: the caller refuses so large a body unread.
    MapStream(Map<Record, Out> map, qint64 maxBytes, Layout layout = Layout());
    // Slices not yet begun are left unread.
    ~MapStream() override { stop(); }
    MapStream(const MapStream &) = delete;
    MapStream &operator=(const MapStream &) = delete;

    void receive(QByteArrayView piece) override;
    void finish() override;
    std::optional<QList<Out>> take() override;
    QByteArray takeBody() override;

private:
    struct State;
    void stop();

    std::shared_ptr<State> m_state;
};

extern template void XtreamListReader::forEach<XtreamCategoryDTO>(QByteArray,
    const std::function<void(XtreamCategoryDTO &&)> &, const std::function<void(qsizetype)> &,
    XtreamListReader::Layout);
extern template void XtreamListReader::forEach<XtreamLiveStreamDTO>(QByteArray,
    const std::function<void(XtreamLiveStreamDTO &&)> &, const std::function<void(qsizetype)> &,
    XtreamListReader::Layout);
extern template void XtreamListReader::forEach<XtreamVODStreamDTO>(QByteArray,
    const std::function<void(XtreamVODStreamDTO &&)> &, const std::function<void(qsizetype)> &,
    XtreamListReader::Layout);
extern template void XtreamListReader::forEach<XtreamSeriesDTO>(QByteArray,
    const std::function<void(XtreamSeriesDTO &&)> &, const std::function<void(qsizetype)> &, XtreamListReader::Layout);
extern template QList<Channel> XtreamListReader::mapList<XtreamLiveStreamDTO, Channel>(
    QByteArray, const Map<XtreamLiveStreamDTO, Channel> &, Layout);
extern template QList<VODItem> XtreamListReader::mapList<XtreamVODStreamDTO, VODItem>(
    QByteArray, const Map<XtreamVODStreamDTO, VODItem> &, Layout);
extern template QList<VODItem> XtreamListReader::mapList<XtreamSeriesDTO, VODItem>(
    QByteArray, const Map<XtreamSeriesDTO, VODItem> &, Layout);
extern template class XtreamListReader::MapStream<XtreamLiveStreamDTO, Channel>;
extern template class XtreamListReader::MapStream<XtreamVODStreamDTO, VODItem>;
extern template class XtreamListReader::MapStream<XtreamSeriesDTO, VODItem>;
