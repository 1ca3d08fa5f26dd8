#pragma once

#include "Core/Records/AppSettings.h"

#include <QCoro/QCoroTask>

// The one settings record of the program. Both operations may fail with the storage's error.
class SettingsRepository
{
public:
    virtual ~SettingsRepository() = default;

    // The stored settings read by the tolerant rules of AppSettings::readJson; the defaults when
    // nothing is stored. A stored record that cannot be read at all is an error.
    virtual QCoro::Task<AppSettings> loadSettings() = 0;

    // Replaces the stored settings.
    virtual QCoro::Task<> saveSettings(AppSettings settings) = 0;
};
