#pragma once

#include <QLoggingCategory>

// One logging category per area, all under "ch.zuvo.ondivo.<area>". Lines that may contain an
// address, a portal answer or a library's error text go through Redaction::redact first.
Q_DECLARE_LOGGING_CATEGORY(logProfiles)
Q_DECLARE_LOGGING_CATEGORY(logLive)
Q_DECLARE_LOGGING_CATEGORY(logEpg)
Q_DECLARE_LOGGING_CATEGORY(logHome)
Q_DECLARE_LOGGING_CATEGORY(logPlayback)
Q_DECLARE_LOGGING_CATEGORY(logSync)
Q_DECLARE_LOGGING_CATEGORY(logTopShelf)
Q_DECLARE_LOGGING_CATEGORY(logMigration)
Q_DECLARE_LOGGING_CATEGORY(logCatchup)
Q_DECLARE_LOGGING_CATEGORY(logVod)
Q_DECLARE_LOGGING_CATEGORY(logOrganization)
Q_DECLARE_LOGGING_CATEGORY(logParental)
Q_DECLARE_LOGGING_CATEGORY(logNetwork)
Q_DECLARE_LOGGING_CATEGORY(logStore)
Q_DECLARE_LOGGING_CATEGORY(logApp)
