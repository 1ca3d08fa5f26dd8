#include "Core/Records/EPGProgramme.h"
#include "Network/Guide/XMLTVError.h"
#include "Network/Guide/XMLTVParser.h"
#include "Network/Http/GzipReader.h"

#include <QBuffer>
#include <QByteArray>
#include <QFile>
#include <QList>
#include <QSet>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <optional>
#include <zlib.h>

namespace {

struct Outcome
{
    QList<EPGProgramme> programmes;
    // The failure's line and description; the name of what was read differs between the roads.
    std::optional<std::pair<qint64, QString>> failure;

    friend bool operator==(const Outcome &, const Outcome &) = default;
};

QByteArray gzipped(const QByteArray &document)
{
    z_stream stream {};
    // 16 above the window bits asks for the gzip container.
    if (deflateInit2(&stream, Z_BEST_SPEED, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        std::abort();
    QByteArray packed(qsizetype(deflateBound(&stream, uLong(document.size()))), '\0');
    stream.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(document.constData()));
    stream.avail_in = uInt(document.size());
    stream.next_out = reinterpret_cast<Bytef *>(packed.data());
    stream.avail_out = uInt(packed.size());
    if (deflate(&stream, Z_FINISH) != Z_STREAM_END)
        std::abort();
    packed.truncate(qsizetype(stream.total_out));
    deflateEnd(&stream);
    return packed;
}

} // namespace

// A guide read on the batched road (its programmes picked at their start tags, kept as bytes in
// batches and built later; plain or gzip, with or without a channel filter) must give exactly
// what the whole-document parse gives once filtered the same way, and fail where it fails. The
// first byte chooses gzip, the filter, the interval and the size of the batches.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 1)
        return 0;
    static QTemporaryDir folder;
    const QByteArray document(reinterpret_cast<const char *>(data + 1), qsizetype(size - 1));
    const bool gzip = (data[0] & 1) != 0;
    const bool filtered = (data[0] & 2) != 0;
    const bool narrow = (data[0] & 4) != 0;
    const qsizetype batchSize = 1 + ((data[0] >> 3) & 7);

    Outcome whole;
    try {
        XMLTVParser::parse(
            document, [](EPGChannel) {}, [&whole](EPGProgramme programme) { whole.programmes.append(programme); });
    } catch (const XMLTVError &error) {
        whole.failure = std::pair(error.line(), error.reason());
    }

    // Every other channel id in the order they come, and the middle third of the guide's times.
    std::optional<QSet<QString>> ids;
    if (filtered) {
        ids.emplace();
        QStringList seen;
        for (const EPGProgramme &p : std::as_const(whole.programmes)) {
            if (!seen.contains(p.channelID))
                seen.append(p.channelID);
        }
        for (qsizetype i = 0; i < seen.size(); i += 2)
            ids->insert(seen.at(i));
    }
    Instant from(-1e13);
    Instant to(1e13);
    if (narrow && !whole.programmes.isEmpty()) {
        Instant first = whole.programmes.first().start;
        Instant last = whole.programmes.first().stop;
        for (const EPGProgramme &p : std::as_const(whole.programmes)) {
            first = std::min(first, p.start);
            last = std::max(last, p.stop);
        }
        const double third = last.secondsSince(first) / 3;
        from = first.addingSeconds(third);
        to = first.addingSeconds(2 * third);
    }
    Outcome expected { {}, whole.failure };
    for (const EPGProgramme &p : std::as_const(whole.programmes)) {
        if ((!ids || ids->contains(p.channelID)) && p.stop > from && p.start < to)
            expected.programmes.append(p);
    }

    std::unique_ptr<QIODevice> device;
    if (gzip) {
        const QString path = folder.filePath(QStringLiteral("guide.xml.gz"));
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(gzipped(document)) < 0)
            std::abort();
        file.close();
        auto reader = std::make_unique<GzipReader>(path);
        reader->open(QIODevice::ReadOnly | QIODevice::Unbuffered);
        device = std::move(reader);
    } else {
        device = std::make_unique<QBuffer>(const_cast<QByteArray *>(&document));
    }
    Outcome batched;
    XMLTVParser::ProgrammeBuilder builder;
    try {
        XMLTVParser::programmeBatches(*device, ids, from, to, batchSize,
            [&](XMLTVParser::ProgrammeBatch batch) { batched.programmes += builder.build(batch); });
    } catch (const XMLTVError &error) {
        batched.failure = std::pair(error.line(), error.reason());
    }
    if (batched != expected)
        std::abort();
    return 0;
}
