#pragma once

#include "Core/Runtime/Json.h"
#include "Network/Xtream/LossyString.h"

#include <QByteArray>
#include <QStringList>

#include <optional>

// The answer to a player-API request without action: the account block and the server block.
// How each value is interpreted is the sign-in's business (XtreamClient::authenticate).
struct XtreamLoginResponse
{
    struct UserInfo
    {
        std::optional<LossyString> username;
        // "1" accepted; "0" or "false" refused.
        std::optional<LossyString> auth;
        // "Active" when the account is fine.
        std::optional<LossyString> status;
        // End of the subscription in seconds since 1970.
        std::optional<LossyString> expDate;
        std::optional<LossyString> isTrial;
        std::optional<LossyString> activeCons;
        std::optional<LossyString> maxConnections;
        // Every element must be a string.
        std::optional<QStringList> allowedOutputFormats;

        static UserInfo readJson(const Json::ValueReader &value);
    };

    struct ServerInfo
    {
        std::optional<LossyString> timezone;

        static ServerInfo readJson(const Json::ValueReader &value);
    };

    std::optional<UserInfo> userInfo;
    std::optional<ServerInfo> serverInfo;

    // Strict: the answer must be an object; either block may be missing or null, but a block of
    // another kind, or a field of the wrong kind inside one, fails. Throws JsonError.
    static XtreamLoginResponse readJson(const Json::ValueReader &value);
    static XtreamLoginResponse read(const QByteArray &body);
};
