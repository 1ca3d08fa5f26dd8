/*
 * Reads the sign-in answer from the outside in: read parses the body, the outer readJson finds the
 * two blocks, and each block's own readJson fills its fields. Values are kept as the portal sent
 * them, without interpretation, and a failure at any depth leaves as an exception, so no
 * half-filled response is returned.
 */
#include "Network/Xtream/XtreamLoginResponse.h"

#include "Network/Xtream/SnakeCaseKeys.h"

XtreamLoginResponse::UserInfo XtreamLoginResponse::UserInfo::readJson(const Json::ValueReader &value)
{
    const Json::ObjectReader json = SnakeCaseKeys::object(value);
    UserInfo user;
    user.username = LossyString::optional(json, QStringLiteral("username"));
    user.auth = LossyString::optional(json, QStringLiteral("auth"));
    user.status = LossyString::optional(json, QStringLiteral("status"));
    user.expDate = LossyString::optional(json, QStringLiteral("expDate"));
    user.isTrial = LossyString::optional(json, QStringLiteral("isTrial"));
    user.activeCons = LossyString::optional(json, QStringLiteral("activeCons"));
    user.maxConnections = LossyString::optional(json, QStringLiteral("maxConnections"));
    // An absent list stays unset, while an empty one gives a set but empty list, so callers can
    // tell the two apart.
    if (const std::optional<Json::ArrayReader> formats = json.optionalArray(QStringLiteral("allowedOutputFormats")))
        user.allowedOutputFormats = formats->strings();
    return user;
}

XtreamLoginResponse::ServerInfo XtreamLoginResponse::ServerInfo::readJson(const Json::ValueReader &value)
{
    const Json::ObjectReader json = SnakeCaseKeys::object(value);
    // Filled by position: a member declared before timezone would take this value.
    return ServerInfo { LossyString::optional(json, QStringLiteral("timezone")) };
}

XtreamLoginResponse XtreamLoginResponse::readJson(const Json::ValueReader &value)
{
    const Json::ObjectReader json = SnakeCaseKeys::object(value);
    XtreamLoginResponse response;
    // An unset block means the portal sent none; a block that is present but empty is set, with
    // its fields unset.
    if (const std::optional<Json::ValueReader> user = json.optional(QStringLiteral("userInfo")))
        response.userInfo = UserInfo::readJson(*user);
    if (const std::optional<Json::ValueReader> server = json.optional(QStringLiteral("serverInfo")))
        response.serverInfo = ServerInfo::readJson(*server);
    return response;
}

XtreamLoginResponse XtreamLoginResponse::read(const QByteArray &body)
{
    return readJson(Json::ValueReader(Json::parseObject(body)));
}
