#include "Core/Records/TileSize.h"

#include <QCoreApplication>
#include <QHashFunctions>

QString TileSize::rawValue() const
{
    switch (m_value) {
    case compact:
        return QStringLiteral("compact");
    case regular:
        return QStringLiteral("regular");
    case large:
        return QStringLiteral("large");
    }
    Q_UNREACHABLE();
    return QString();
}

std::optional<TileSize> TileSize::fromRawValue(QStringView rawValue)
{
    for (const TileSize size : allCases()) {
        if (size.rawValue() == rawValue)
            return size;
    }
    return std::nullopt;
}

QList<TileSize> TileSize::allCases()
{
    return { compact, regular, large };
}

QString TileSize::title() const
{
    switch (m_value) {
    case compact:
        return QCoreApplication::translate("TileSize", "Kompakt");
    case regular:
        return QCoreApplication::translate("TileSize", "Normal");
    case large:
        return QCoreApplication::translate("TileSize", "Gross");
    }
    Q_UNREACHABLE();
    return QString();
}

double TileSize::scale() const
{
    switch (m_value) {
    case compact:
        return 0.8;
    case regular:
        return 1.0;
    case large:
        return 1.25;
    }
    Q_UNREACHABLE();
    return 1.0;
}

size_t qHash(TileSize size, size_t seed) noexcept
{
    return qHash(size.rawValue(), seed);
}
