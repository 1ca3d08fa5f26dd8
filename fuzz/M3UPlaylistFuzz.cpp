#include "Network/M3U/M3ULineReader.h"
#include "Network/M3U/M3UMediaClassifier.h"
#include "Network/M3U/M3UParseError.h"
#include "Network/M3U/M3UStreamParser.h"

#include <QRegularExpression>
#include <QStringDecoder>

#include <cstdint>
#include <cstdlib>

// A playlist as a download brings it: in pieces whose size the first byte chooses, through the
// line reader and the parser, every entry classified. The lines must be those of the whole text
// decoded at once, whatever the pieces.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0)
        return 0;
    const qsizetype piece = 1 + data[0];
    const QByteArrayView bytes(data + 1, qsizetype(size - 1));

    M3ULineReader reader;
    M3UStreamParser::Session session;
    QStringList lines;
    bool refused = false;
    const auto drain = [&] {
        while (const std::optional<QStringView> line = reader.nextLine()) {
            lines.append(line->toString());
            if (refused)
                continue;
            try {
                if (std::optional<PlaylistEntry> entry = session.feed(*line))
                    M3UMediaClassifier::classify(*entry);
            } catch (const M3UParseError &) {
                refused = true;
            }
        }
    };
    for (qsizetype at = 0; at < bytes.size(); at += piece) {
        reader.append(bytes.sliced(at, std::min(piece, bytes.size() - at)));
        drain();
    }
    reader.finish();
    drain();
    if (!refused) {
        try {
            session.finish();
        } catch (const M3UParseError &) { }
    }

    QStringDecoder decoder(
        QStringDecoder::Utf8, QStringDecoder::Flag::ConvertInitialBom | QStringDecoder::Flag::Stateless);
    const QString whole = decoder.decode(bytes);
    static const QRegularExpression lineBreak(QStringLiteral("\\r\\n|\\r|\\n"));
    QStringList expected;
    if (!whole.isEmpty()) {
        expected = whole.split(lineBreak);
        if (expected.last().isEmpty())
            expected.removeLast();
    }
    if (lines != expected)
        std::abort();
    return 0;
}
