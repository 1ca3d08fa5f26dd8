#pragma once

#include "Core/Records/Channel.h"
#include "Core/Records/PlaybackTarget.h"
#include "Core/Records/SourceCredentials.h"
#include "Core/Runtime/Url.h"

// The one address a playback engine opens for a live channel, a movie or an episode. Playlist
// content carries its own address and is passed through; portal content gets the portal's fixed
// path scheme on the stored server address. Pure functions: nothing is cached or fetched.
//
// A playlist may name any scheme, so every address handed out is vetted by isPlayable first.
class StreamURLResolver
{
public:
    StreamURLResolver() = delete;

    // A playlist channel's own address; for a portal channel
    // <server>/live/<user>/<password>/<streamID>.ts or .m3u8 (preferTS chooses).
    // Throws StreamURLError credentialsDoNotMatchChannel for a portal channel with playlist
    // credentials and unplayableAddress for a playlist address that isPlayable refuses; throws
    // XtreamError invalidServerURL when the server address and the new path do not form an
    // address that isPlayable accepts.
    static Url liveURL(const Channel &channel, const SourceCredentials &credentials, bool preferTS);

    // The target's direct address when it has one; otherwise
    // <server>/movie|series/<user>/<password>/<streamID>.<extension>. Throws as liveURL.
    static Url vodURL(const PlaybackTarget &target, const SourceCredentials &credentials);

    // True for the network schemes http, https, rtsp, rtmp, rtmps, rtp, udp, mms, mmsh and srt
    // (in any letter case), and for "file" only while the credentials are a playlist that the
    // user picked as a local file. An address without a scheme is refused.
    static bool isPlayable(const Url &address, const SourceCredentials &credentials);
};
