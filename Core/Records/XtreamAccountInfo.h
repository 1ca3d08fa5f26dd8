#pragma once

#include "Core/Runtime/Instant.h"

#include <QMetaType>
#include <QString>
#include <QStringList>

#include <optional>

// The account summary a successful portal sign-in returns. It lives in memory only: nothing
// stores or encodes it. Built with its memberwise (aggregate) initialiser in declared order.
struct XtreamAccountInfo
{
    // The user name as the portal reports it, not the one typed at sign-in.
    QString username;
    // As the portal writes it, case kept; a sign-in only succeeds when it is "active" in any case.
    QString status;
    std::optional<Instant> expirationDate;
    bool isTrial = false;
    std::optional<qint64> activeConnections;
    std::optional<qint64> maxConnections;
    // Stream container formats in the portal's order.
    QStringList allowedOutputFormats;
    // A time zone identifier such as the IANA database uses.
    std::optional<QString> serverTimeZone;

    friend bool operator==(const XtreamAccountInfo &, const XtreamAccountInfo &) = default;
};

size_t qHash(const XtreamAccountInfo &info, size_t seed = 0) noexcept;

Q_DECLARE_METATYPE(XtreamAccountInfo)
