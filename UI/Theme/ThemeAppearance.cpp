/*
 * Derives dark from the chosen mode and, for the system mode, from SystemColorScheme. Changes come
 * from setMode or from the desktop, and darkChanged is emitted only when the result can differ.
 */
#include "UI/Theme/ThemeAppearance.h"

#include "UI/Theme/SystemColorScheme.h"

ThemeAppearance::ThemeAppearance(QObject *parent)
    : QObject(parent)
    , m_system(std::make_unique<SystemColorScheme>())
{
    connect(m_system.get(), &SystemColorScheme::prefersDarkChanged, this, [this] {
        if (m_mode == AppearanceMode::system)
            Q_EMIT darkChanged();
    });
}

// Defined here, where SystemColorScheme is complete, as the unique_ptr needs that to delete it.
ThemeAppearance::~ThemeAppearance() = default;

void ThemeAppearance::setMode(int mode)
{
    AppearanceMode next = AppearanceMode::system;
    for (const AppearanceMode candidate : AppearanceMode::allCases()) {
        if (int(candidate.value()) == mode)
            next = candidate;
    }
    if (next == m_mode)
        return;
    // Must be read before m_mode changes: going from system on a dark desktop to dark then emits
    // modeChanged but not darkChanged.
    const bool darkBefore = dark();
    m_mode = next;
    Q_EMIT modeChanged();
    changed(darkBefore);
}

bool ThemeAppearance::dark() const
{
    return isDark(m_mode, m_system->prefersDark());
}

bool ThemeAppearance::isDark(AppearanceMode mode, bool systemPrefersDark)
{
    switch (mode.value()) {
    case AppearanceMode::light:
        return false;
    case AppearanceMode::dark:
        return true;
    case AppearanceMode::system:
        break;
    }
    return systemPrefersDark;
}

void ThemeAppearance::changed(bool darkBefore)
{
    if (dark() != darkBefore)
        Q_EMIT darkChanged();
}
