/*
 * Pulls lines out of a file block by block: nextLine() drains the line reader first and touches
 * the disk only when no complete line is left.
 */
#include "Network/M3U/M3UPlaylistFile.h"

#include "Core/Runtime/FileError.h"

M3UPlaylistFile::M3UPlaylistFile(const QString &path, CancellationToken token)
    : m_file(path)
    , m_token(std::move(token))
{
    if (!m_file.open(QIODevice::ReadOnly))
        throw FileError(FileError::Operation::open, path, m_file.error(), m_file.errorString());
}

std::optional<QStringView> M3UPlaylistFile::nextLine()
{
    for (;;) {
        if (auto line = m_reader.nextLine())
            return line;
        if (m_atEnd)
            return std::nullopt;
        m_token.throwIfCancelled();
        const qint64 read = m_file.read(m_reader.appendBuffer(kBlockSize), kBlockSize);
        // A failed read returns -1; committing 0 bytes instead closes the reserved buffer before
        // the throw.
        m_reader.appended(qMax<qint64>(read, 0));
        if (read < 0)
            throw FileError(FileError::Operation::read, m_file.fileName(), m_file.error(), m_file.errorString());
        if (read == 0) {
            m_atEnd = true;
            // The loop runs once more, so a last line without terminator still comes out.
            m_reader.finish();
        }
    }
}
