#include "Network/M3U/M3UMediaClassifier.h"

#include "Core/Runtime/Text.h"
#include "Network/M3U/M3UText.h"

namespace {

bool containsLowered(QStringView lowered, QStringView needle)
{
    return lowered.contains(needle);
}

// Whether the path holds nothing but ASCII and no "%", so that decoding and lower-casing could
// change nothing that the tests here look at besides the letter case of ASCII letters.
bool isPlainAscii(QStringView path)
{
    for (const QChar c : path) {
        if (c.unicode() >= 0x80 || c.unicode() == u'%')
            return false;
    }
    return true;
}

bool isVODExtension(QStringView lowered)
{
    for (const QStringView extension : M3UMediaClassifier::kVODExtensions) {
        if (lowered == extension)
            return true;
    }
    return false;
}

bool isVODExtensionAscii(QStringView ascii)
{
    for (const QStringView extension : M3UMediaClassifier::kVODExtensions) {
        if (M3UText::equalsLowered(ascii, extension))
            return true;
    }
    return false;
}

// The text after the last full stop of the path's last component, empty when there is none.
QStringView extensionOf(QStringView path)
{
    qsizetype end = path.size();
    while (end > 0 && path[end - 1] == u'/')
        --end;
    const QStringView trimmed = path.first(end);
    const qsizetype slash = trimmed.lastIndexOf(u'/');
    const QStringView component = trimmed.sliced(slash + 1);
    const qsizetype dot = component.lastIndexOf(u'.');
    return dot < 0 ? QStringView() : component.sliced(dot + 1);
}

std::optional<int> decimal(QStringView text)
{
    const auto value = Text::strictInteger(text);
    if (!value || *value < std::numeric_limits<int>::min() || *value > std::numeric_limits<int>::max())
        return std::nullopt;
    return int(*value);
}

} // namespace

const QSet<QString> &M3UMediaClassifier::vodExtensions()
{
    static const QSet<QString> set = [] {
        QSet<QString> extensions;
        for (const QStringView extension : kVODExtensions)
            extensions.insert(extension.toString());
        return extensions;
    }();
    return set;
}

const QRegularExpression &M3UMediaClassifier::episodePattern()
{
    // Read as the platform engine the pattern was written for reads it: \d and \s take every
    // Unicode digit and space, and "." stops at every line terminator, not at LF alone.
    static const QRegularExpression pattern = [] {
        QRegularExpression compiled(
            QStringLiteral("(*ANY)") + kEpisodePattern.toString(), QRegularExpression::UseUnicodePropertiesOption);
        if (!compiled.isValid())
            qFatal("the episode pattern does not compile");
        compiled.optimize();
        return compiled;
    }();
    return pattern;
}

M3UMediaClassifier::AddressTraits M3UMediaClassifier::addressTraits(const Url &url)
{
    AddressTraits traits;
    const QString path = url.path();
    if (isPlainAscii(path)) {
        // Both markers start at a slash; only those positions need a look.
        const QStringView view = path;
        for (qsizetype at = view.indexOf(u'/'); at >= 0; at = view.indexOf(u'/', at + 1)) {
            const QStringView rest = view.sliced(at);
            if (!traits.seriesPath && rest.size() >= 8 && M3UText::equalsLowered(rest.first(8), u"/series/"))
                traits.seriesPath = true;
            if (!traits.moviePath && rest.size() >= 7 && M3UText::equalsLowered(rest.first(7), u"/movie/"))
                traits.moviePath = true;
        }
        traits.videoFile = isVODExtensionAscii(extensionOf(path));
        return traits;
    }
    const QString lowered = url.decodedPath().toLower();
    traits.seriesPath = containsLowered(lowered, u"/series/");
    traits.moviePath = containsLowered(lowered, u"/movie/");
    traits.videoFile = isVODExtension(extensionOf(lowered));
    return traits;
}

QString M3UMediaClassifier::pathExtension(const Url &url)
{
    return extensionOf(url.decodedPath()).toString();
}

M3UMediaClassifier::Kind M3UMediaClassifier::classify(const PlaylistEntry &entry)
{
    const AddressTraits traits = addressTraits(entry.url);
    if (!traits.looksLikeVOD())
        return Live();
    if (auto episode = parseEpisode(entry.name))
        return std::move(*episode);
    if (traits.seriesPath)
        return Live();
    return Movie();
}

bool M3UMediaClassifier::isLive(const PlaylistEntry &entry)
{
    const AddressTraits traits = addressTraits(entry.url);
    if (!traits.looksLikeVOD())
        return true;
    if (!traits.seriesPath)
        return false;
    return !parseEpisode(entry.name);
}

std::optional<M3UMediaClassifier::Episode> M3UMediaClassifier::parseEpisode(const QString &name)
{
    const QRegularExpressionMatch match = episodePattern().match(name);
    if (!match.hasMatch())
        return std::nullopt;
    const QStringView show = M3UText::trimmedWhitespaceAndNewlines(match.capturedView(1));
    if (show.isEmpty())
        return std::nullopt;
    const bool seasonFirstForm = match.capturedStart(2) >= 0;
    const auto season = decimal(match.capturedView(seasonFirstForm ? 2 : 4));
    const auto number = decimal(match.capturedView(match.capturedStart(3) >= 0 ? 3 : 5));
    if (!season || !number)
        return std::nullopt;
    std::optional<QString> title;
    if (match.capturedStart(6) >= 0) {
        const QStringView text = M3UText::trimmedWhitespaceAndNewlines(match.capturedView(6));
        if (!text.isEmpty())
            title = text.toString();
    }
    return Episode { show.toString(), *season, *number, std::move(title) };
}
