/*
 * Finds out whether a Secret Service answers by looking up a password and watching for an error;
 * nothing is stored.
 */
#include "tests/support/SecretServiceCheck.h"

#include <libsecret/secret.h>

namespace {

const SecretSchema *probeSchema()
{
    static const SecretSchema s = { "ch.zuvo.ondivo.test.probe", SECRET_SCHEMA_DONT_MATCH_NAME,
        {
            { "service", SECRET_SCHEMA_ATTRIBUTE_STRING },
            { nullptr, SECRET_SCHEMA_ATTRIBUTE_STRING },
        },
        0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr };
    return &s;
}

} // namespace

namespace SecretServiceCheck {

std::optional<QString> missing()
{
    GError *error = nullptr;
    gchar *found
        = secret_password_lookup_sync(probeSchema(), nullptr, &error, "service", "ch.zuvo.ondivo.test.probe", nullptr);
    if (found)
        secret_password_free(found);
    // Finding no password is not an error: libsecret then returns null and leaves error unset, so
    // an empty keyring still counts as a working service.
    if (!error)
        return std::nullopt;
    // Copied out before the GError that owns the text is freed.
    const QString reason = QString::fromUtf8(error->message);
    g_error_free(error);
    return QStringLiteral("no Secret Service answers (%1); scripts/test runs the keychain tests with a private keyring")
        .arg(reason);
}

bool required()
{
    return qEnvironmentVariable("CI") == QLatin1String("true");
}

} // namespace SecretServiceCheck
