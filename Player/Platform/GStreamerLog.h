#pragma once

// The platform player's media framework writes to the terminal on its own: its debug log and
// the library's assertions ("critical" lines, a few of them whenever a player closes). install()
// routes both into "ch.zuvo.ondivo.playback.gstreamer": its errors and assertions as warnings,
// its warnings and notes as info, the rest as debug, a line said again counted rather than
// repeated (as libvlc's are). The framework is asked only for the levels the category writes,
// so by default only its errors. A GST_DEBUG set by the user leaves its own output as it is.
//
// Does nothing unless the platform player has loaded and started the framework already: call it
// after the first player is made. Once per process; from the main thread.
namespace GStreamerLog {

void install();

} // namespace GStreamerLog
