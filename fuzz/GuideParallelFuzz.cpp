#include "Core/Records/EPGProgramme.h"
#include "Network/Guide/XMLTVError.h"
#include "Network/Guide/XMLTVParser.h"

#include <QBuffer>
#include <QByteArray>
#include <QList>
#include <QSet>

#include <cstdint>
#include <optional>

namespace {

struct Outcome
{
    QList<EPGProgramme> programmes;
    std::optional<std::pair<qint64, QString>> failure;

    friend bool operator==(const Outcome &, const Outcome &) = default;
};

template <typename Read> Outcome outcomeOf(QByteArray document, Read read)
{
    Outcome outcome;
    QBuffer device(&document);
    XMLTVParser::ProgrammeBuilder builder;
    try {
        read(device, [&](XMLTVParser::ProgrammeBatch batch) { outcome.programmes += builder.build(batch); });
    } catch (const XMLTVError &error) {
        outcome.failure = std::pair(error.line(), error.reason());
    }
    return outcome;
}

} // namespace

// A guide read by several parsers at once, cut into parts at its programmes, must give the
// programmes of the plain road in the same order and fail where and how it fails. The first two
// bytes choose the number of readers, the size of the parts (small, so that a short input is cut
// many times), the size of the batches and a channel filter.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 2)
        return 0;
    const QByteArray document(reinterpret_cast<const char *>(data + 2), qsizetype(size - 2));
    const int readers = 1 + (data[0] & 3);
    const qsizetype batchSize = 1 + ((data[0] >> 2) & 7);
    const bool filtered = (data[0] & 0x20) != 0;
    const XMLTVParser::ParallelReading reading { readers, 1 + qsizetype(data[1]) };

    // A filter that takes the channel ids that begin with a letter from a to m.
    std::optional<QSet<QString>> ids;
    if (filtered) {
        ids.emplace();
        for (char c = 'a'; c <= 'm'; ++c)
            ids->insert(QString(QChar(c)));
    }
    const Instant from(-1e13);
    const Instant to(1e13);

    const Outcome plain = outcomeOf(document, [&](QIODevice &device, const auto &onBatch) {
        XMLTVParser::programmeBatches(device, ids, from, to, batchSize, onBatch);
    });
    const Outcome parallel = outcomeOf(document, [&](QIODevice &device, const auto &onBatch) {
        XMLTVParser::parallelProgrammeBatches(device, ids, from, to, batchSize, onBatch, reading);
    });
    if (parallel != plain)
        std::abort();
    return 0;
}
