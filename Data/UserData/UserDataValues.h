#pragma once

#include "Core/Runtime/Instant.h"
#include "Data/Store/SqlStatement.h"

#include <QByteArray>
#include <QUuid>
#include <QVariant>

#include <cmath>
#include <optional>

// How the records of the "UserData" store put UUIDs and instants into their columns, shared by
// every executor of the store.
class UserDataValues
{
public:
    UserDataValues() = delete;

    // The earliest instant the stores know: the date of a resume point that carries no stamp.
    static constexpr Instant kDistantPast = Instant(-62'135'596'800.0);

    static QByteArray uuid(QUuid id) { return id.toRfc4122(); }
    static QUuid uuid(const QByteArray &bytes) { return bytes.size() == 16 ? QUuid::fromRfc4122(bytes) : QUuid(); }

    static QVariant instant(Instant value) { return QVariant(value.secondsSince1970); }
    static QVariant instant(std::optional<Instant> value)
    {
        return value ? QVariant(value->secondsSince1970) : QVariant(QMetaType::fromType<double>());
    }
    static std::optional<Instant> optionalInstant(const SqlStatement &row, int column)
    {
        if (row.isNull(column))
            return std::nullopt;
        return Instant(row.real(column));
    }

    // A number the program may store: finite and not negative.
    static bool isStorable(double seconds) { return std::isfinite(seconds) && seconds >= 0; }
};
