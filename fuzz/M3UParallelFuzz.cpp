#include "Core/Runtime/CancellationToken.h"
#include "Network/M3U/M3UParallelParser.h"
#include "Network/M3U/M3UParseError.h"
#include "Network/M3U/M3UStreamParser.h"

#include <QFile>
#include <QTemporaryDir>

#include <cstdint>
#include <cstdlib>

// A playlist read in blocks on several threads must give what the plain parser gives, entry for
// entry and in the same order, wherever the blocks are cut, one by one or in batches.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("list.m3u"));
    {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            std::abort();
        file.write(reinterpret_cast<const char *>(data), qint64(size));
    }

    QList<PlaylistEntry> plain;
    std::optional<M3UParseResult> plainResult;
    try {
        plainResult
            = M3UStreamParser::parseFile(path, [&plain](PlaylistEntry &&entry) { plain.append(std::move(entry)); });
    } catch (const M3UParseError &) { }

    QList<PlaylistEntry> blocks;
    std::optional<M3UParseResult> blockResult;
    try {
        blockResult = M3UParallelParser::parseFile<PlaylistEntry>(
            path, [](PlaylistEntry &&entry) { return std::optional<PlaylistEntry>(std::move(entry)); },
            [&blocks](PlaylistEntry &&entry) { blocks.append(std::move(entry)); }, CancellationToken(), { 3, 64 });
    } catch (const M3UParseError &) { }
    if (plainResult != blockResult || plain != blocks)
        std::abort();

    // The same handed on a block at a time.
    QList<PlaylistEntry> batched;
    std::optional<M3UParseResult> batchedResult;
    try {
        batchedResult = M3UParallelParser::parseFileInBatches<PlaylistEntry>(
            path, [](PlaylistEntry &&entry) { return std::optional<PlaylistEntry>(std::move(entry)); },
            [&batched](std::vector<PlaylistEntry> &batch) {
                if (batch.empty())
                    std::abort();
                for (PlaylistEntry &entry : batch)
                    batched.append(std::move(entry));
            },
            CancellationToken(), { 3, 64 });
    } catch (const M3UParseError &) { }
    if (plainResult != batchedResult || plain != batched)
        std::abort();
    return 0;
}
