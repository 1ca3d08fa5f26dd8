#include "Core/Runtime/Text.h"
#include "Network/M3U/M3UMediaClassifier.h"
#include "Network/M3U/M3UText.h"

#include <QRegularExpression>

#include <cstdint>
#include <cstdlib>

namespace {

// The reading of a name through the expression the hand matcher stands for.
std::optional<M3UMediaClassifier::Episode> byExpression(const QString &name)
{
    const QRegularExpressionMatch match = M3UMediaClassifier::episodePattern().match(name);
    if (!match.hasMatch())
        return std::nullopt;
    const QStringView show = M3UText::trimmedWhitespaceAndNewlines(match.capturedView(1));
    const auto season = Text::strictInteger(match.capturedView(match.capturedStart(2) >= 0 ? 2 : 4));
    const auto number = Text::strictInteger(match.capturedView(match.capturedStart(3) >= 0 ? 3 : 5));
    if (show.isEmpty() || !season || !number || *season > INT_MAX || *number > INT_MAX)
        return std::nullopt;
    const QStringView title = M3UText::trimmedWhitespaceAndNewlines(match.capturedView(6));
    return M3UMediaClassifier::Episode { show.toString(), int(*season), int(*number),
        title.isEmpty() ? std::nullopt : std::optional<QString>(title.toString()) };
}

} // namespace

// An entry name, as UTF-8 and as raw UTF-16 (lone surrogates included). Short names must read as
// the expression reads them; the expression itself is too slow to ask about long ones.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString utf8 = Text::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
    const QString utf16(reinterpret_cast<const QChar *>(data), qsizetype(size / 2));
    for (const QString &name : { utf8, utf16 }) {
        const std::optional<M3UMediaClassifier::Episode> episode = M3UMediaClassifier::parseEpisode(name);
        if (name.size() <= 256 && episode != byExpression(name))
            std::abort();
    }
    return 0;
}
