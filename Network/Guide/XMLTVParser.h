#pragma once

#include "Core/Records/EPGChannel.h"
#include "Core/Records/EPGProgramme.h"
#include "Core/Runtime/Instant.h"
#include "Network/Guide/XMLTVError.h"

#include <QByteArray>
#include <QIODevice>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringView>

#include <functional>
#include <memory>
#include <optional>

// Reads XMLTV guides event by event (expat), never as a tree, so that memory does not grow with
// the guide. A guide nests four levels deep and its texts are short: deeper nesting or a longer
// text of one element ends the reading as malformed, and so does running out of memory. The
// reader reads bytes only; where they come from and where they go is the guide file's business.
namespace XMLTVParser {

using ChannelCallback = std::function<void(EPGChannel)>;
using ProgrammeCallback = std::function<void(EPGProgramme)>;

// Delivers every complete channel and programme of the document, in document order, on the
// calling thread. Throws XMLTVError::malformed when the document is not well-formed; what was
// delivered before stays delivered. An exception thrown by a callback ends the reading and
// reaches the caller unchanged.
void parse(const QByteArray &document, const ChannelCallback &onChannel, const ProgrammeCallback &onProgramme);
// The same over a device, read in blocks from where it stands; a device that is not open yet is
// opened for reading. Throws XMLTVError::unreadableFile when it cannot be opened.
void parse(QIODevice &device, const ChannelCallback &onChannel, const ProgrammeCallback &onProgramme);

// An XMLTV time stamp: 12 to 14 digits (YYYYMMDDhhmm[ss]) with an optional "+hhmm"/"-hhmm"
// offset, UTC without one. None for anything else.
std::optional<Instant> parseTime(QStringView text);

// A run of a guide's programmes as the reader found them, their texts still the document's
// bytes: the reading thread spends its time on the document, and a ProgrammeBuilder turns the
// bytes into programmes wherever there is time for it. Movable only.
class ProgrammeBatch
{
public:
    struct Data;

    ProgrammeBatch();
    explicit ProgrammeBatch(std::unique_ptr<Data> data);
    ProgrammeBatch(ProgrammeBatch &&) noexcept;
    ProgrammeBatch &operator=(ProgrammeBatch &&) noexcept;
    ~ProgrammeBatch();

    const Data *data() const { return m_data.get(); }

private:
    std::unique_ptr<Data> m_data;
};

// Makes the programmes of batches, one batch after the other, with one shared text per distinct
// channel id and category across all of them instead of a copy per programme.
class ProgrammeBuilder
{
public:
    struct SharedTexts;

    ProgrammeBuilder();
    ~ProgrammeBuilder();
    ProgrammeBuilder(const ProgrammeBuilder &) = delete;
    ProgrammeBuilder &operator=(const ProgrammeBuilder &) = delete;

    // In the order the reader found them. Throws XMLTVError when memory runs out, as the
    // reader does.
    QList<EPGProgramme> build(const ProgrammeBatch &batch);

private:
    std::unique_ptr<SharedTexts> m_shared;
};

using ProgrammeBatchCallback = std::function<void(ProgrammeBatch)>;

// The programmes of a plain (not compressed) guide whose channel id is one of channelIDs (exact
// text; none takes every channel, for measuring tools) and that overlap the interval: stop later
// than intervalStart and start earlier than intervalEnd. They go to onBatch in document order,
// up to batchSize at a time, on the calling thread, as the device is read in blocks from where
// it stands (a device that is not open yet is opened for reading; XMLTVError::unreadableFile
// when it cannot be). Programmes of other channels or times are recognised at their start tag
// and never built. Throws XMLTVError after every programme before the failure has gone to
// onBatch; an exception thrown by onBatch ends the reading and reaches the caller unchanged.
void programmeBatches(QIODevice &guide, const std::optional<QSet<QString>> &channelIDs, Instant intervalStart,
    Instant intervalEnd, qsizetype batchSize, const ProgrammeBatchCallback &onBatch);

// How parallelProgrammeBatches reads: with how many parsers at once (none or fewer: one per
// processor), and how many bytes a part holds at least before it is cut at the next programme.
struct ParallelReading
{
    int readers = 0;
    qsizetype partBytes = qsizetype(2) << 20;
};

// The same programmes as programmeBatches, in the same order, with the same failure after the
// same programmes, but the document is read by several parsers at once, each a part of it cut
// just before a programme. A batch never holds programmes of two parts, so a batch may end
// before it is full. Memory grows with the parts in flight, a few per reader.
void parallelProgrammeBatches(QIODevice &guide, const std::optional<QSet<QString>> &channelIDs, Instant intervalStart,
    Instant intervalEnd, qsizetype batchSize, const ProgrammeBatchCallback &onBatch, ParallelReading reading = {});

} // namespace XMLTVParser
