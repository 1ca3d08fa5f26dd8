#include "Core/Records/AspectMode.h"

#include <QCoreApplication>
#include <QHashFunctions>

QString AspectMode::rawValue() const
{
    switch (m_value) {
    case fit:
        return QStringLiteral("fit");
    case fill:
        return QStringLiteral("fill");
    }
    Q_UNREACHABLE();
    return QString();
}

std::optional<AspectMode> AspectMode::fromRawValue(QStringView rawValue)
{
    for (const AspectMode mode : allCases()) {
        if (mode.rawValue() == rawValue)
            return mode;
    }
    return std::nullopt;
}

QList<AspectMode> AspectMode::allCases()
{
    return { fit, fill };
}

QString AspectMode::title() const
{
    switch (m_value) {
    case fit:
        return QCoreApplication::translate("AspectMode", "Einpassen");
    case fill:
        return QCoreApplication::translate("AspectMode", "Füllen");
    }
    Q_UNREACHABLE();
    return QString();
}

size_t qHash(AspectMode mode, size_t seed) noexcept
{
    return qHash(mode.rawValue(), seed);
}
