#pragma once

#include "Core/Records/AppSettings.h"
#include "Core/Runtime/Clock.h"
#include "Data/Store/StoreExecutor.h"
#include "Data/UserData/SettingsRecord.h"

#include <QList>

#include <memory>

// The settings executor of the "UserData" store. The operations below run on the executor's
// thread only (PersistedSettingsRepository moves them there); each is one transaction of its own.
//
// A settings document that does not read is never overwritten or deleted: it may hold parental
// locks that another version of the program can still read. A save writes a new document beside
// it, dated after it, so that loading goes on from the new one; the unreadable one is logged.
class SettingsActor
{
public:
    SettingsActor(std::shared_ptr<const StoreContainer> container, std::shared_ptr<Clock> clock);

    StoreExecutor &executor() { return m_executor; }

    // The defaults when nothing is stored; fails with the decoder's error when the newest
    // document does not read (older ones are not consulted).
    AppSettings loadSettings();
    void saveSettings(const AppSettings &settings);
    // The documents named "app", newest first.
    QList<SettingsRecord> settingsRecords();

private:
    StoreConnection &connection() const { return m_executor.connection(); }

    mutable StoreExecutor m_executor;
    std::shared_ptr<Clock> m_clock;
};
