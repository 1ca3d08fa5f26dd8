#include "Core/Records/VODKind.h"

#include <QHashFunctions>

QString VODKind::rawValue() const
{
    switch (m_value) {
    case movie:
        return QStringLiteral("movie");
    case series:
        return QStringLiteral("series");
    }
    Q_UNREACHABLE();
    return QString();
}

std::optional<VODKind> VODKind::fromRawValue(QStringView rawValue)
{
    for (const VODKind kind : allCases()) {
        if (kind.rawValue() == rawValue)
            return kind;
    }
    return std::nullopt;
}

QList<VODKind> VODKind::allCases()
{
    return { movie, series };
}

size_t qHash(VODKind kind, size_t seed) noexcept
{
    return qHash(kind.rawValue(), seed);
}
