#pragma once

#include "Core/Runtime/AppError.h"
#include "Core/Records/EPGChannel.h"
#include "Core/Records/EPGProgramme.h"
#include "Core/Runtime/Instant.h"
#include "Core/Runtime/Stream.h"

#include <QByteArray>
#include <QSet>
#include <QString>
#include <QStringView>

#include <functional>
#include <optional>

// A guide that could not be read. It has no message of its own: whoever shows it uses the
// generic text.
class XMLTVError : public AppError
{
public:
    enum class Case {
        // No byte stream could be opened on the guide file.
        unreadableFile,
        // The XML reader stopped with an error.
        malformed,
    };

    static XMLTVError unreadableFile(QString path);
    static XMLTVError malformed(qint64 line, QString reason);

    Case errorCase() const { return m_case; }
    // unreadableFile: the local path of the guide file.
    const QString &path() const { return m_path; }
    // malformed: the reader's line number (from 1) and its description of the error.
    qint64 line() const { return m_line; }
    const QString &reason() const { return m_reason; }

    QString debugDescription() const override;

    friend bool operator==(const XMLTVError &a, const XMLTVError &b)
    {
        return a.m_case == b.m_case && a.m_path == b.m_path && a.m_line == b.m_line && a.m_reason == b.m_reason;
    }

private:
    XMLTVError(Case errorCase, QString path, qint64 line, QString reason);

    Case m_case;
    QString m_path;
    qint64 m_line = 0;
    QString m_reason;
};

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
