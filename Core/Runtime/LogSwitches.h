#pragma once

#include <QString>

// ONDIVO_LOG: a comma-separated list of areas, each with the lowest level to write
// ("playback.vlc=debug,network=info"); an area alone means debug, "all" every area. The areas'
// categories are "ch.zuvo.ondivo.<area>" (Log.h); the engines' write warnings only by default.
namespace LogSwitches {

// The logging rules for such a list.
QString rulesFor(const QString &switches);
// Applies ONDIVO_LOG from the environment, if set. Qt's own QT_LOGGING_RULES still wins.
void applyEnvironment();

} // namespace LogSwitches
