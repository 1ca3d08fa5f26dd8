#pragma once

#include "Core/Runtime/FileError.h"
#include "Network/Http/GzipError.h"

#include <QFile>
#include <QString>

#include <functional>

// Reads the gzip container (RFC 1952) by hand around zlib's raw DEFLATE decoder, streaming from
// file to file so that guides of hundreds of megabytes never sit in memory whole.
namespace Gzip {

// Inflated output larger than this is refused: a small download must not fill the disk.
inline constexpr qint64 kMaxInflatedBytes = qint64(4) << 30;

// True when the file's first two bytes are 1F 8B. Throws FileError when it cannot be opened or read.
bool isGzip(const QString &path);

// Takes the inflated bytes in order, a block of at most 64 KiB at a time. An exception it throws
// ends the inflating and reaches the caller of inflate() unchanged.
using BlockSink = std::function<void(const char *data, qint64 size)>;

// Inflates every member of the gzip file source, open for reading and read from where it stands,
// into sink, and checks each member's CRC-32 and length. Throws GzipError or FileError; what
// sink has taken before the failure stays taken.
void inflate(QFile &source, const BlockSink &sink, qint64 maxInflatedBytes = kMaxInflatedBytes);

// Inflates every member of the gzip file at sourcePath into destinationPath, replacing what the
// destination held, and checks each member's CRC-32 and length. Throws GzipError or FileError; on
// failure the destination keeps the bytes written so far and removing it is the caller's business.
void decompress(const QString &sourcePath, const QString &destinationPath, qint64 maxInflatedBytes = kMaxInflatedBytes);

} // namespace Gzip
