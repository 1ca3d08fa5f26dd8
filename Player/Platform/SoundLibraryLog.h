#pragma once

// The sound libraries below both engines write their complaints straight to the terminal: ALSA
// a page of configuration errors for every output it cannot open (on a machine without a sound
// card, for every player made), OpenAL a line beside it. install() routes ALSA's lines into
// "ch.zuvo.ondivo.playback.sound" at debug level (off unless switched on, as ONDIVO_LOG does)
// and quiets OpenAL's unless its own ALSOFT_LOGLEVEL is set. Once per process; from any thread.
namespace SoundLibraryLog {

void install();

} // namespace SoundLibraryLog
