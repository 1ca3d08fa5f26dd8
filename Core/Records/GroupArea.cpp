#include "Core/Records/GroupArea.h"

#include <QCoreApplication>
#include <QHashFunctions>

QString GroupArea::rawValue() const
{
    switch (m_value) {
    case live:
        return QStringLiteral("live");
    case movie:
        return QStringLiteral("movie");
    case series:
        return QStringLiteral("series");
    }
    Q_UNREACHABLE();
    return QString();
}

std::optional<GroupArea> GroupArea::fromRawValue(QStringView rawValue)
{
    for (const GroupArea area : allCases()) {
        if (area.rawValue() == rawValue)
            return area;
    }
    return std::nullopt;
}

QList<GroupArea> GroupArea::allCases()
{
    return { live, movie, series };
}

QString GroupArea::title() const
{
    switch (m_value) {
    case live:
        return QCoreApplication::translate("GroupArea", "Live TV");
    case movie:
        return QCoreApplication::translate("GroupArea", "Filme");
    case series:
        return QCoreApplication::translate("GroupArea", "Serien");
    }
    Q_UNREACHABLE();
    return QString();
}

size_t qHash(GroupArea area, size_t seed) noexcept
{
    return qHash(area.rawValue(), seed);
}
