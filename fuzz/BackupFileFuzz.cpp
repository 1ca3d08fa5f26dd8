#include "Core/Records/BackupDocument.h"
#include "Core/Runtime/JsonError.h"

#include <QByteArray>

#include <cstdint>
#include <cstdlib>
#include <optional>

// A backup file as a user may hand one over. A file that reads must write a file that reads back
// as the same document, and that file is written again byte for byte: what a backup restores is
// what it saved.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray file(reinterpret_cast<const char *>(data), qsizetype(size));
    std::optional<BackupDocument> document;
    try {
        document = BackupDocument::fromFileData(file);
    } catch (const JsonError &) {
        return 0;
    }
    QByteArray written;
    try {
        written = document->fileData();
    } catch (const JsonError &) {
        // A number out of range reads as infinity, which no file may hold.
        return 0;
    }
    std::optional<BackupDocument> again;
    try {
        again = BackupDocument::fromFileData(written);
    } catch (const JsonError &) {
        std::abort();
    }
    if (!(*again == *document) || again->fileData() != written)
        std::abort();
    return 0;
}
