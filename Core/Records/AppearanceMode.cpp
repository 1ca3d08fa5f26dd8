#include "Core/Records/AppearanceMode.h"

#include <QCoreApplication>
#include <QHashFunctions>

QString AppearanceMode::rawValue() const
{
    switch (m_value) {
    case system:
        return QStringLiteral("system");
    case light:
        return QStringLiteral("light");
    case dark:
        return QStringLiteral("dark");
    }
    Q_UNREACHABLE();
    return QString();
}

std::optional<AppearanceMode> AppearanceMode::fromRawValue(QStringView rawValue)
{
    for (const AppearanceMode mode : allCases()) {
        if (mode.rawValue() == rawValue)
            return mode;
    }
    return std::nullopt;
}

QList<AppearanceMode> AppearanceMode::allCases()
{
    return { system, light, dark };
}

QString AppearanceMode::title() const
{
    switch (m_value) {
    case system:
        return QCoreApplication::translate("AppearanceMode", "System");
    case light:
        return QCoreApplication::translate("AppearanceMode", "Hell");
    case dark:
        return QCoreApplication::translate("AppearanceMode", "Dunkel");
    }
    Q_UNREACHABLE();
    return QString();
}

size_t qHash(AppearanceMode mode, size_t seed) noexcept
{
    return qHash(mode.rawValue(), seed);
}
