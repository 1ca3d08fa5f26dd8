#include "Network/Http/Gzip.h"

#include <QFile>

#include <algorithm>
#include <cstring>
#include <memory>
#include <zlib.h>

namespace {

constexpr qint64 kBlockSize = 65536;

constexpr unsigned char kMagic0 = 0x1F;
constexpr unsigned char kMagic1 = 0x8B;
constexpr unsigned char kMethodDeflate = 8;
constexpr unsigned char kFlagHeaderCrc = 2;
constexpr unsigned char kFlagExtra = 4;
constexpr unsigned char kFlagName = 8;
constexpr unsigned char kFlagComment = 16;

[[noreturn]] void throwFileError(FileError::Operation operation, const QFile &file)
{
    throw FileError(operation, file.fileName(), file.error(), file.errorString());
}

void openFile(QFile &file, QIODevice::OpenMode mode)
{
    // We buffer in whole blocks ourselves; QFile's own buffer would only add a copy.
    if (!file.open(mode | QIODevice::Unbuffered))
        throwFileError(FileError::Operation::open, file);
}

// The source file seen through one 64 KiB block, shared by the header reader and the decoder so
// that bytes read ahead of the DEFLATE body are not lost.
class Input
{
public:
    explicit Input(QFile &file)
        : m_file(file)
        , m_block(new unsigned char[kBlockSize])
    { }

    const unsigned char *data() const { return m_block.get() + m_position; }
    qint64 available() const { return m_length - m_position; }
    void consume(qint64 count) { m_position += count; }

    // Reads the next block when the current one is used up; false at the end of the file.
    bool refill()
    {
        if (m_position < m_length)
            return true;
        const qint64 read = m_file.read(reinterpret_cast<char *>(m_block.get()), kBlockSize);
        if (read < 0)
            throwFileError(FileError::Operation::read, m_file);
        m_position = 0;
        m_length = read;
        return read > 0;
    }

    // The next byte, or -1 at the end of the file.
    int readByte()
    {
        if (!refill())
            return -1;
        return m_block[m_position++];
    }

    // Up to count bytes into out (out may be null to skip them); fewer only at the end of the file.
    qint64 read(unsigned char *out, qint64 count)
    {
        qint64 done = 0;
        while (done < count && refill()) {
            const qint64 step = std::min(count - done, available());
            if (out)
                std::memcpy(out + done, data(), size_t(step));
            consume(step);
            done += step;
        }
        return done;
    }

private:
    QFile &m_file;
    std::unique_ptr<unsigned char[]> m_block;
    qint64 m_position = 0;
    qint64 m_length = 0;
};

// Skips a member header and leaves the input at its DEFLATE body. A later member is optional:
// when the bytes after a member are not a gzip signature they are ignored, as gzip itself does
// with trailing padding, and false is returned.
bool readHeader(Input &input, bool firstMember)
{
    unsigned char header[10];
    qint64 got;
    if (firstMember) {
        got = input.read(header, 10);
    } else {
        const int b0 = input.readByte();
        if (b0 != kMagic0)
            return false;
        const int b1 = input.readByte();
        if (b1 != kMagic1)
            return false;
        header[0] = kMagic0;
        header[1] = kMagic1;
        got = 2 + input.read(header + 2, 8);
    }
    if (got < 10 || header[0] != kMagic0 || header[1] != kMagic1 || header[2] != kMethodDeflate)
        throw GzipError(GzipError::Case::invalidHeader);
    const unsigned char flags = header[3];
    if (flags & kFlagExtra) {
        unsigned char length[2];
        if (input.read(length, 2) < 2)
            throw GzipError(GzipError::Case::invalidHeader);
        // A short extra field shows up as a truncated body.
        input.read(nullptr, qint64(length[0]) | (qint64(length[1]) << 8));
    }
    if (flags & kFlagName) {
        for (int byte = input.readByte(); byte > 0; byte = input.readByte()) { }
    }
    if (flags & kFlagComment) {
        for (int byte = input.readByte(); byte > 0; byte = input.readByte()) { }
    }
    if (flags & kFlagHeaderCrc)
        input.read(nullptr, 2);
    return true;
}

quint32 littleEndian32(const unsigned char *bytes)
{
    return quint32(bytes[0]) | (quint32(bytes[1]) << 8) | (quint32(bytes[2]) << 16) | (quint32(bytes[3]) << 24);
}

class Inflater
{
public:
    Inflater()
    {
        if (inflateInit2(&stream, -MAX_WBITS) != Z_OK)
            throw GzipError(GzipError::Case::decompressionFailed);
    }
    ~Inflater() { inflateEnd(&stream); }
    Inflater(const Inflater &) = delete;
    Inflater &operator=(const Inflater &) = delete;

    z_stream stream {};
};

} // namespace

bool Gzip::isGzip(const QString &path)
{
    QFile file(path);
    openFile(file, QIODevice::ReadOnly);
    char bytes[2];
    const qint64 read = file.read(bytes, 2);
    if (read < 0)
        throwFileError(FileError::Operation::read, file);
    return read == 2 && static_cast<unsigned char>(bytes[0]) == kMagic0
        && static_cast<unsigned char>(bytes[1]) == kMagic1;
}

void Gzip::inflate(QFile &source, const BlockSink &sink, qint64 maxInflatedBytes)
{
    Input input(source);
    readHeader(input, true);

    Inflater inflater;
    z_stream &z = inflater.stream;
    const std::unique_ptr<unsigned char[]> output(new unsigned char[kBlockSize]);
    qint64 total = 0;

    for (bool member = true; member; member = readHeader(input, false)) {
        if (inflateReset(&z) != Z_OK)
            throw GzipError(GzipError::Case::decompressionFailed);
        uLong crc = crc32(0L, Z_NULL, 0);
        quint32 length = 0;
        for (;;) {
            const bool endOfInput = !input.refill();
            z.next_in = const_cast<Bytef *>(input.data());
            z.avail_in = uInt(input.available());
            z.next_out = output.get();
            z.avail_out = uInt(kBlockSize);
            const int result = ::inflate(&z, Z_NO_FLUSH);
            input.consume(input.available() - qint64(z.avail_in));
            if (result == Z_DATA_ERROR || result == Z_STREAM_ERROR || result == Z_MEM_ERROR || result == Z_NEED_DICT)
                throw GzipError(GzipError::Case::decompressionFailed);
            const qint64 produced = kBlockSize - qint64(z.avail_out);
            if (produced > 0) {
                if (produced > maxInflatedBytes - total)
                    throw GzipError(GzipError::Case::decompressionFailed);
                crc = crc32_z(crc, output.get(), size_t(produced));
                length += quint32(produced);
                total += produced;
                sink(reinterpret_cast<const char *>(output.get()), produced);
            }
            if (result == Z_STREAM_END)
                break;
            if (endOfInput && produced == 0)
                throw GzipError(GzipError::Case::truncated);
        }
        unsigned char trailer[8];
        if (input.read(trailer, 8) < 8)
            throw GzipError(GzipError::Case::truncated);
        if (littleEndian32(trailer) != quint32(crc) || littleEndian32(trailer + 4) != length)
            throw GzipError(GzipError::Case::decompressionFailed);
    }
}

void Gzip::decompress(const QString &sourcePath, const QString &destinationPath, qint64 maxInflatedBytes)
{
    QFile source(sourcePath);
    openFile(source, QIODevice::ReadOnly);
    QFile destination(destinationPath);
    openFile(destination, QIODevice::WriteOnly | QIODevice::Truncate);
    inflate(
        source,
        [&destination](const char *data, qint64 size) {
            if (destination.write(data, size) != size)
                throwFileError(FileError::Operation::write, destination);
        },
        maxInflatedBytes);
}
