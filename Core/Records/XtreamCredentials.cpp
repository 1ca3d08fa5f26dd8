/*
 * Gives portal credentials two text forms: JSON with all three values in clear, and a description
 * that masks the user name and password. Debug output goes through the description, so logging a
 * value does not reveal them; the JSON must not be logged.
 */
#include "Core/Records/XtreamCredentials.h"

#include "Core/Runtime/RecordHasher.h"

#include <QDebug>

namespace {

// Shared by writeJson and readJson, so the two cannot drift apart.
const QString kServerURLKey = QStringLiteral("serverURL");
const QString kUsernameKey = QStringLiteral("username");
const QString kPasswordKey = QStringLiteral("password");

}

QString XtreamCredentials::description() const
{
    // An empty host counts as none: "http:///x" names no server either.
    const std::optional<QString> host = serverURL.host();
    // Only the host is taken from the address, because a URL can carry a user name, password or
    // query of its own.
    const QString server = host && !host->isEmpty() ? *host : QStringLiteral("?");
    return QStringLiteral("XtreamCredentials(server: ") + server + QStringLiteral(", username: ***, password: ***)");
}

void XtreamCredentials::writeJson(Json::ObjectWriter &json) const
{
    json.setString(kServerURLKey, serverURL.text()).setString(kUsernameKey, username).setString(kPasswordKey, password);
}

XtreamCredentials XtreamCredentials::readJson(const Json::ObjectReader &json)
{
    // Filled by position, so the order has to follow the members. User name and password are both
    // text, and swapping them would still compile.
    return XtreamCredentials {
        json.requiredParsed(kServerURLKey, &Url::parse, QStringLiteral("Invalid URL string.")),
        json.requiredString(kUsernameKey),
        json.requiredString(kPasswordKey),
    };
}

size_t qHash(const XtreamCredentials &credentials, size_t seed) noexcept
{
    return RecordHasher(seed).add(credentials.serverURL).add(credentials.username).add(credentials.password).result();
}

QDebug operator<<(QDebug debug, const XtreamCredentials &credentials)
{
    // Restores the caller's quoting and spacing on return, so the two settings below affect this
    // text only.
    const QDebugStateSaver saver(debug);
    debug.noquote().nospace() << credentials.description();
    return debug;
}
