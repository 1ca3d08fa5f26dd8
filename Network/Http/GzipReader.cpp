#include "Network/Http/GzipReader.h"

#include "Core/Runtime/CancellationToken.h"
#include "Core/Runtime/FileError.h"

#include <QFile>

#include <cstring>

namespace {

// Runs on the worker pool; the reader's stream owns it.
struct Inflating
{
    QString path;
    qint64 maxInflatedBytes;

    void operator()(StreamWriter<QByteArray> &writer) const
    {
        QFile source(path);
        // Whole blocks are read; the file's own buffer would only add a copy.
        if (!source.open(QIODevice::ReadOnly | QIODevice::Unbuffered))
            throw FileError(FileError::Operation::open, path, source.error(), source.errorString());
        Gzip::inflate(
            source,
            [&writer](const char *data, qint64 size) {
                // The reader has gone: nothing waits for the rest.
                if (!writer.push(QByteArray(data, size)))
                    throw CancelledError();
            },
            maxInflatedBytes);
    }
};

} // namespace

GzipReader::GzipReader(const QString &path, qint64 maxInflatedBytes)
    : m_blocks(Stream<QByteArray>::fromWorker(Inflating { path, maxInflatedBytes }, kBlocksAhead))
{ }

GzipReader::~GzipReader()
{
    m_blocks = Stream<QByteArray>();
}

qint64 GzipReader::readData(char *data, qint64 maxSize)
{
    qint64 done = 0;
    while (done < maxSize) {
        if (m_offset == m_block.size()) {
            if (m_ended)
                break;
            // Whatever was read before the failure is handed out first; the failure comes with
            // the next read.
            if (done > 0 && *m_failure)
                break;
            if (*m_failure) {
                setErrorString(QStringLiteral("Die Programmdatei konnte nicht entpackt werden."));
                return -1;
            }
            try {
                std::optional<QByteArray> next = m_blocks.nextBlocking();
                if (!next) {
                    m_ended = true;
                    break;
                }
                m_block = std::move(*next);
                m_offset = 0;
            } catch (...) {
                *m_failure = std::current_exception();
                continue;
            }
        }
        const qint64 step = std::min(maxSize - done, qint64(m_block.size() - m_offset));
        std::memcpy(data + done, m_block.constData() + m_offset, std::size_t(step));
        m_offset += step;
        done += step;
    }
    return done;
}

qint64 GzipReader::writeData(const char *, qint64)
{
    return -1;
}
