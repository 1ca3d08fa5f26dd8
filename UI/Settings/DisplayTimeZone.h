#pragma once

#include "Core/Records/AppSettings.h"

#include <QTimeZone>

// The zone in which screens show programme times: the one the settings name, else the device's.
// The device's zone is read once, the first time it is needed, and stays in force for the rest of
// the process, so that times on screen do not jump while the program runs.
class DisplayTimeZone
{
public:
    static QTimeZone deviceDefault();
    // A stored identifier the system does not know falls back to deviceDefault().
    static QTimeZone forSettings(const AppSettings &settings);
};
