#include "Core/Records/ProfileKind.h"

#include <QHashFunctions>

QString ProfileKind::rawValue() const
{
    switch (m_value) {
    case xtream:
        return QStringLiteral("xtream");
    case m3u:
        return QStringLiteral("m3u");
    }
    Q_UNREACHABLE();
    return QString();
}

std::optional<ProfileKind> ProfileKind::fromRawValue(QStringView rawValue)
{
    for (const ProfileKind kind : allCases()) {
        if (kind.rawValue() == rawValue)
            return kind;
    }
    return std::nullopt;
}

QList<ProfileKind> ProfileKind::allCases()
{
    return { xtream, m3u };
}

size_t qHash(ProfileKind kind, size_t seed) noexcept
{
    return qHash(kind.rawValue(), seed);
}
