#pragma once

#include "Core/Records/EPGChannel.h"
#include "Core/Records/EPGProgramme.h"
#include "Core/Runtime/Instant.h"
#include "Core/Runtime/Stream.h"
#include "Network/Guide/XMLTVError.h"

#include <QByteArray>
#include <QIODevice>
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

// The programmes of a plain (not compressed) guide whose channel id is one of channelIDs (exact
// text; none takes every channel, for measuring tools) and that overlap the interval: stop later
// than intervalStart and start earlier than intervalEnd. The stream reads the device on demand on
// the consumer's thread (opening it when it is not open yet), holds at most a programme or two at
// a time, and fails with XMLTVError after every programme before the failure. It owns the
// device and destroys it as soon as the stream has ended or failed, or when it is dropped.
Stream<EPGProgramme> programmes(std::unique_ptr<QIODevice> guide, std::optional<QSet<QString>> channelIDs,
    Instant intervalStart, Instant intervalEnd);

} // namespace XMLTVParser
