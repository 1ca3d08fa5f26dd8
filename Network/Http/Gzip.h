#pragma once

#include "Core/Runtime/AppError.h"

#include <QFileDevice>
#include <QString>

#include <cstddef>

// A gzip container that this decoder refuses or could not inflate. It has no message of its own:
// whoever shows it uses the generic text.
class GzipError : public AppError
{
public:
    enum class Case {
        // The file does not start with a gzip header this decoder accepts.
        invalidHeader,
        // The decompressor could not be set up, reported corrupt data, a member's CRC-32 or length
        // did not match its content, or the inflated data grew past the size limit.
        decompressionFailed,
        // The input ended before the compressed stream (or a member's trailer) did.
        truncated,
    };

    explicit GzipError(Case errorCase)
        : m_case(errorCase)
    { }

    Case errorCase() const { return m_case; }

    QString debugDescription() const override;

    friend bool operator==(const GzipError &a, const GzipError &b) { return a.m_case == b.m_case; }

private:
    Case m_case;
};

size_t qHash(const GzipError &error, size_t seed = 0) noexcept;

// A file that could not be opened, read or written, with the platform's cause.
class FileError : public AppError
{
public:
    enum class Operation { open, read, write };

    FileError(Operation operation, QString path, QFileDevice::FileError code, QString reason);

    Operation operation() const { return m_operation; }
    const QString &path() const { return m_path; }
    QFileDevice::FileError code() const { return m_code; }
    // Qt's description of the failure.
    const QString &reason() const { return m_reason; }

    QString debugDescription() const override;

private:
    Operation m_operation;
    QString m_path;
    QFileDevice::FileError m_code;
    QString m_reason;
};

// Reads the gzip container (RFC 1952) by hand around zlib's raw DEFLATE decoder, streaming from
// file to file so that guides of hundreds of megabytes never sit in memory whole.
namespace Gzip {

// Inflated output larger than this is refused: a small download must not fill the disk.
inline constexpr qint64 kMaxInflatedBytes = qint64(4) << 30;

// True when the file's first two bytes are 1F 8B. Throws FileError when it cannot be opened or read.
bool isGzip(const QString &path);

// Inflates every member of the gzip file at sourcePath into destinationPath, replacing what the
// destination held, and checks each member's CRC-32 and length. Throws GzipError or FileError; on
// failure the destination keeps the bytes written so far and removing it is the caller's business.
void decompress(const QString &sourcePath, const QString &destinationPath, qint64 maxInflatedBytes = kMaxInflatedBytes);

} // namespace Gzip
