#include "Core/Runtime/Log.h"

Q_LOGGING_CATEGORY(logProfiles, "ch.zuvo.ondivo.profiles")
Q_LOGGING_CATEGORY(logLive, "ch.zuvo.ondivo.live")
Q_LOGGING_CATEGORY(logEpg, "ch.zuvo.ondivo.epg")
Q_LOGGING_CATEGORY(logHome, "ch.zuvo.ondivo.home")
// The controller logs every step of every zap at info level: kept in its diagnostics, written
// to the terminal only when switched on (ONDIVO_LOG=playback=info).
Q_LOGGING_CATEGORY(logPlayback, "ch.zuvo.ondivo.playback", QtWarningMsg)
Q_LOGGING_CATEGORY(logSync, "ch.zuvo.ondivo.sync")
Q_LOGGING_CATEGORY(logTopShelf, "ch.zuvo.ondivo.topshelf")
Q_LOGGING_CATEGORY(logMigration, "ch.zuvo.ondivo.migration")
Q_LOGGING_CATEGORY(logCatchup, "ch.zuvo.ondivo.catchup")
Q_LOGGING_CATEGORY(logVod, "ch.zuvo.ondivo.vod")
Q_LOGGING_CATEGORY(logOrganization, "ch.zuvo.ondivo.organization")
Q_LOGGING_CATEGORY(logParental, "ch.zuvo.ondivo.parental")
Q_LOGGING_CATEGORY(logNetwork, "ch.zuvo.ondivo.network")
Q_LOGGING_CATEGORY(logStore, "ch.zuvo.ondivo.store")
Q_LOGGING_CATEGORY(logApp, "ch.zuvo.ondivo.app")
