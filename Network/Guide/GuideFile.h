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
// user's disk), then read by the XMLTV parser on the worker pool ahead of the consumer, inflated
// on the way when it is gzip, and removed once the stream has ended or failed, or is dropped.
// The file work never runs on the caller's thread, which may be the one that draws the screen.
class GuideFile
{
public:
    // Downloads the guide with download and hands back its programmes of the channel ids
    // (none: every channel) that overlap the interval. Fails before any stream exists with the
    // download's failures unchanged (each provider turns them into its own); no file is left
    // behind then. The stream fails as programmes() says.
    static QCoro::Task<Stream<EPGProgramme>> download(FileDownloader::Function download, HTTPRequest request,
        std::optional<QSet<QString>> channelIDs, DateInterval interval);

    // The same for a guide on the user's disk, read from a private copy so that the user's file
    // stays as it is; the copy fails with FileError or TemporaryFileError before any stream exists.
    static QCoro::Task<Stream<EPGProgramme>> copy(
        QString path, std::optional<QSet<QString>> channelIDs, DateInterval interval);

    // For tools that want the guide whole on disk: a plain file comes back as it is; a gzip file
    // is inflated into a new private temporary file "zuvo-<UUID>.xml", whose path comes back, and
    // the compressed file is removed, also when inflating fails (the partial result goes too).
    // Throws FileError, GzipError or TemporaryFileError.
    static QString unpackIfGzipped(const QString &path);

    // The programmes of a guide file, plain or gzip, parsed on the worker pool at most ten
    // thousand or so ahead of the consumer, the document read by several parsers at once in
    // parts cut before its programmes and the programmes made of it on another thread; a gzip file is inflated on a
    // thread of its own while it is parsed, never into a file. The stream fails with XMLTVError, or with the GzipError
    // or FileError of the inflating, after every programme before the failure. It owns the file and removes it once the
    // stream has ended or failed, or is dropped (also before the first pull).
    static Stream<EPGProgramme> programmes(
        QString path, std::optional<QSet<QString>> channelIDs, Instant intervalStart, Instant intervalEnd);
};
