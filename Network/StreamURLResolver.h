#pragma once

#include "Core/SourceCredentials.h"
#include "Core/Url.h"

// The one address a playback engine opens for a live channel, a movie or an episode. Playlist
// content carries its own address and is passed through; portal content gets the portal's fixed
// path scheme on the stored server address. Pure functions: nothing is cached or fetched.
//
// A playlist may name any scheme, so every address handed out is vetted by isPlayable first.
class StreamURLResolver
{
public:
    StreamURLResolver() = delete;

    // True for the network schemes http, https, rtsp, rtmp, rtmps, rtp, udp, mms, mmsh and srt
    // (in any letter case), and for "file" only while the credentials are a playlist that the
    // user picked as a local file. An address without a scheme is refused.
    static bool isPlayable(const Url &address, const SourceCredentials &credentials);
};
