#pragma once

#include "Core/Runtime/Stream.h"
#include "Network/Http/Gzip.h"

#include <QByteArray>
#include <QIODevice>
#include <QString>

#include <exception>
#include <memory>

// The inflated bytes of a gzip file as a device that a reader parses while the file is still
// being inflated. Inflating runs on the worker pool at most kBlocksAhead blocks of 64 KiB ahead
// of the reader, so a guide of gigabytes costs the time of the slower of the two and never
// more memory than those blocks.
//
// The device reads from its start to the end of the inflated data and then gives 0. When
// inflating fails, reading gives -1 and failure() holds the GzipError or FileError. The file
// itself stays where it is: removing it is its owner's business, once the reader is gone.
class GzipReader final : public QIODevice
{
public:
    static constexpr std::size_t kBlocksAhead = 16;

    // Starts inflating at once.
    explicit GzipReader(const QString &path, qint64 maxInflatedBytes = Gzip::kMaxInflatedBytes);
    // Stops the inflating and waits for it.
    ~GzipReader() override;

    // The failure of the inflating, once reading has met it; shared, so that it can still be
    // asked after the reader has gone with the parser that owned it.
    std::shared_ptr<const std::exception_ptr> failure() const { return m_failure; }

protected:
    qint64 readData(char *data, qint64 maxSize) override;
    qint64 writeData(const char *data, qint64 size) override;

private:
    Stream<QByteArray> m_blocks;
    QByteArray m_block;
    qsizetype m_offset = 0;
    bool m_ended = false;
    std::shared_ptr<std::exception_ptr> m_failure = std::make_shared<std::exception_ptr>();
};
