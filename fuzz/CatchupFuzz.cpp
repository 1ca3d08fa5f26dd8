#include "Core/Records/Channel.h"
#include "Core/Runtime/Instant.h"
#include "Core/Runtime/Text.h"
#include "Core/Runtime/Url.h"
#include "Network/Addresses/CatchupError.h"
#include "Network/Addresses/CatchupURLBuilder.h"

#include <QByteArray>
#include <QList>

#include <cstdint>
#include <cstring>

// A playlist channel's catch-up attributes and address as a playlist writes them, and the times
// of a programme: "type", "template" and "address" on three lines after twelve bytes of times.
// The builder may refuse them, but only with its own error.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 12)
        return 0;
    qint64 startSeconds = 0;
    qint32 durationSeconds = 0;
    std::memcpy(&startSeconds, data, sizeof startSeconds);
    std::memcpy(&durationSeconds, data + 8, sizeof durationSeconds);
    // Times of a guide: within a few thousand years of 1970.
    const Instant start(double(startSeconds % (qint64(100000) * 365 * 86400)));
    const Instant now = start.addingSeconds(3600);

    const QList<QByteArray> lines
        = QByteArray(reinterpret_cast<const char *>(data + 12), qsizetype(size - 12)).split('\n');
    const QString type = Text::fromUtf8(lines.value(0));
    const QString catchupTemplate = Text::fromUtf8(lines.value(1));
    const QString address = Text::fromUtf8(lines.value(2));

    CatchupURLBuilder::expandTemplate(catchupTemplate, start, durationSeconds, now);
    const std::optional<Url> channelAddress = Url::parse(address);
    if (!channelAddress)
        return 0;
    Channel channel;
    channel.archiveDays = 7;
    channel.catchupType = type;
    channel.catchupTemplate = catchupTemplate;
    try {
        CatchupURLBuilder::playlistCatchupURL(channel, *channelAddress, start, durationSeconds, now);
    } catch (const CatchupError &) { }
    return 0;
}
