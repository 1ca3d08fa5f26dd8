#include "Network/StreamURLResolver.h"

#include <QString>
#include <QStringView>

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

} // namespace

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
