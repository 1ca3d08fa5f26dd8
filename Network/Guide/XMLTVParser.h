#pragma once

#include "Core/Records/EPGChannel.h"
#include "Core/Records/EPGProgramme.h"
#include "Core/Runtime/Instant.h"
#include "Core/Runtime/Stream.h"
#include "Network/Guide/XMLTVError.h"

#include <QByteArray>
#include <QSet>
#include <QString>
#include <QStringView>

#include <functional>
#include <optional>

// Reads XMLTV guides event by event (expat), never as a tree, so that memory does not grow with
// the guide: only with the longest text of one element.
namespace XMLTVParser {

using ChannelCallback = std::function<void(EPGChannel)>;
using ProgrammeCallback = std::function<void(EPGProgramme)>;

// Delivers every complete channel and programme of the document, in document order, on the
// calling thread. Throws XMLTVError::malformed when the document is not well-formed; what was
// delivered before stays delivered. An exception thrown by a callback ends the reading and
// reaches the caller unchanged.
void parse(const QByteArray &document, const ChannelCallback &onChannel, const ProgrammeCallback &onProgramme);
// The same over a file, read in blocks. Throws XMLTVError::unreadableFile when it cannot be opened.
void parseFile(const QString &path, const ChannelCallback &onChannel, const ProgrammeCallback &onProgramme);

// An XMLTV time stamp: 12 to 14 digits (YYYYMMDDhhmm[ss]) with an optional "+hhmm"/"-hhmm"
// offset, UTC without one. None for anything else.
std::optional<Instant> parseTime(QStringView text);

// Prepares a downloaded guide for reading. A plain file comes back as it is; a gzip file is
// inflated into a new private temporary file "zuvo-<UUID>.xml", whose path comes back, and the
// compressed file is removed, also when inflating fails (the partial result goes too). Throws
// FileError, GzipError or TemporaryFileError.
QString unpackIfGzipped(const QString &path);

// The programmes of a prepared guide whose channel id is one of channelIDs (exact text; none
// takes every channel, for measuring tools) and that overlap the interval: stop later than
// intervalStart and start earlier than intervalEnd. The stream reads the file on demand on the
// consumer's thread, holds at most a programme or two at a time, and fails with XMLTVError after
// every programme before the failure. It owns the file: the file is removed when the stream has
// ended, failed, or is dropped.
Stream<EPGProgramme> programmes(
    QString path, std::optional<QSet<QString>> channelIDs, Instant intervalStart, Instant intervalEnd);

} // namespace XMLTVParser
