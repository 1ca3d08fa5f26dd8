#pragma once

#include "Core/Records/DateInterval.h"
#include "Core/Records/EPGProgramme.h"
#include "Core/Runtime/Instant.h"
#include "Core/Runtime/Stream.h"
#include "Network/Http/FileDownloader.h"

#include <QCoroTask>
#include <QSet>
#include <QString>

#include <optional>

// The road of a guide from its address to the programme stream, the same for the playlist's
// guide and the portal's: downloaded into a private temporary file (or copied there from the
// user's disk), inflated when it is gzip, read by the XMLTV parser, and removed once the stream
// has ended or failed, or is dropped. The file work runs on the worker pool, never on the
// caller's thread, which may be the one that draws the screen.
class GuideFile
{
public:
    // Downloads the guide with download and hands back its programmes of the channel ids
    // (none: every channel) that overlap the interval. Fails before any stream exists with the
    // download's failures unchanged (each provider turns them into its own), or with FileError,
    // GzipError or TemporaryFileError; no file is left behind then.
    static QCoro::Task<Stream<EPGProgramme>> download(FileDownloader::Function download, HTTPRequest request,
        std::optional<QSet<QString>> channelIDs, DateInterval interval);

    // The same for a guide on the user's disk, read from a private copy so that the user's file
    // stays as it is.
    static QCoro::Task<Stream<EPGProgramme>> copy(
        QString path, std::optional<QSet<QString>> channelIDs, DateInterval interval);

    // A plain file comes back as it is; a gzip file is inflated into a new private temporary file
    // "zuvo-<UUID>.xml", whose path comes back, and the compressed file is removed, also when
    // inflating fails (the partial result goes too). Throws FileError, GzipError or
    // TemporaryFileError.
    static QString unpackIfGzipped(const QString &path);

    // The programmes of a prepared (plain) guide file, read on the consumer's thread. The stream
    // owns the file and removes it once it has ended or failed, or is dropped.
    static Stream<EPGProgramme> programmes(
        QString path, std::optional<QSet<QString>> channelIDs, Instant intervalStart, Instant intervalEnd);
};
