#include "Network/Addresses/StreamURLResolver.h"

#include "Network/Addresses/StreamURLError.h"
#include "Network/Addresses/URLSafeCharacters.h"
#include "Network/Xtream/XtreamError.h"

#include <QString>
#include <QStringView>

#include <utility>

namespace {

bool isNetworkScheme(QStringView scheme)
{
    static constexpr QStringView kSchemes[]
        = { u"http", u"https", u"rtsp", u"rtmp", u"rtmps", u"rtp", u"udp", u"mms", u"mmsh", u"srt" };
    for (const QStringView known : kSchemes) {
        if (scheme.compare(known, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

Url vetted(Url address, const SourceCredentials &credentials)
{
    if (!StreamURLResolver::isPlayable(address, credentials))
        throw StreamURLError(StreamURLError::Case::unplayableAddress);
    return address;
}

XtreamCredentials portalCredentials(const SourceCredentials &credentials)
{
    auto xtream = credentials.xtreamCredentials();
    if (!xtream)
        throw StreamURLError(StreamURLError::Case::credentialsDoNotMatchChannel);
    return std::move(*xtream);
}

// The portal's path on the stored server address: scheme, user info, host, port, query and
// fragment stay as written, any path of the server address is dropped.
Url portalAddress(
    const XtreamCredentials &credentials, const QString &kind, qint64 streamID, const QString &encodedExtension)
{
    const QString path = u'/' + kind + u'/' + URLSafeCharacters::percentEncode(credentials.username) + u'/'
        + URLSafeCharacters::percentEncode(credentials.password) + u'/' + QString::number(streamID) + u'.'
        + encodedExtension;
    auto url = credentials.serverURL.withPath(path);
    // The server address is what is wrong when the result cannot be played, so the user is told
    // about the server address rather than about the stream.
    if (!url || !url->scheme() || !isNetworkScheme(*url->scheme()))
        throw XtreamError::invalidServerURL();
    return std::move(*url);
}

} // namespace

Url StreamURLResolver::liveURL(const Channel &channel, const SourceCredentials &credentials, bool preferTS)
{
    // A playlist channel plays its own address whatever the profile's credentials are; they only
    // decide whether a local file may be opened.
    if (auto address = channel.source.address())
        return vetted(std::move(*address), credentials);
    const XtreamCredentials xtream = portalCredentials(credentials);
    const QString extension = preferTS ? QStringLiteral("ts") : QStringLiteral("m3u8");
    return portalAddress(xtream, QStringLiteral("live"), channel.source.streamID().value_or(0), extension);
}

Url StreamURLResolver::vodURL(const PlaybackTarget &target, const SourceCredentials &credentials)
{
    if (target.directURL)
        return vetted(*target.directURL, credentials);
    const XtreamCredentials xtream = portalCredentials(credentials);
    const QString kind
        = target.kind == PlaybackTarget::Kind::episode ? QStringLiteral("series") : QStringLiteral("movie");
    return portalAddress(xtream, kind, target.streamID, URLSafeCharacters::percentEncode(target.containerExtension));
}

bool StreamURLResolver::isPlayable(const Url &address, const SourceCredentials &credentials)
{
    const auto scheme = address.scheme();
    if (!scheme)
        return false;
    if (isNetworkScheme(*scheme))
        return true;
    // A local file only from a playlist that is itself a local file the user picked; a remote
    // playlist must never make the player read the computer's files.
    if (!address.isLocalFile())
        return false;
    const auto playlist = credentials.playlistURL();
    return playlist && playlist->isLocalFile();
}
