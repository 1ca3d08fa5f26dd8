#include "Core/Runtime/FileError.h"
#include "Network/Http/Gzip.h"
#include "Network/Http/GzipError.h"

#include <QFile>
#include <QTemporaryDir>

#include <cstdint>
#include <cstdlib>

// A compressed guide as a source sends it. The reader works from file to file, so each input is
// written to a file first; it may be refused, but only with the reader's own error, and never
// inflates beyond the limit it is given.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static QTemporaryDir folder;
    const QString source = folder.filePath(QStringLiteral("guide.gz"));
    const QString destination = folder.filePath(QStringLiteral("guide.xml"));
    {
        QFile file(source);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            std::abort();
        file.write(reinterpret_cast<const char *>(data), qint64(size));
    }
    constexpr qint64 kLimit = qint64(1) << 20;
    try {
        Gzip::isGzip(source);
        Gzip::decompress(source, destination, kLimit);
    } catch (const GzipError &) {
    } catch (const FileError &) { }
    if (QFile(destination).size() > kLimit)
        std::abort();
    return 0;
}
