#pragma once

#include "Core/Runtime/CancellationToken.h"
#include "Network/M3U/M3ULineReader.h"

#include <QFile>
#include <QString>
#include <QStringView>

#include <optional>

// The lines of a local playlist file, read a block at a time.
class M3UPlaylistFile
{
public:
    // Opens the file; throws FileError when it cannot be opened. The token is looked at before
    // every block: once it is cancelled, nextLine() throws CancelledError.
    explicit M3UPlaylistFile(const QString &path, CancellationToken token = CancellationToken());

    // The next line without its terminator, valid until the next call; none at the end of the
    // file. Throws FileError when the file cannot be read.
    std::optional<QStringView> nextLine();

private:
    static constexpr qint64 kBlockSize = qint64(1) << 20;

    QFile m_file;
    CancellationToken m_token;
    M3ULineReader m_reader;
    bool m_atEnd = false;
};
