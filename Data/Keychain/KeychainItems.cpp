#include "Data/Keychain/KeychainItems.h"

#include "Data/Keychain/KeychainError.h"

#include <libsecret/secret.h>

namespace {

const SecretSchema *schema()
{
    static const SecretSchema s = { "ch.zuvo.ondivo.GenericPassword", SECRET_SCHEMA_NONE,
        {
            { "service", SECRET_SCHEMA_ATTRIBUTE_STRING },
            { "account", SECRET_SCHEMA_ATTRIBUTE_STRING },
            { nullptr, SECRET_SCHEMA_ATTRIBUTE_STRING },
        },
        0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr };
    return &s;
}

// Only the code leaves: the service's message text is not needed by any caller and is kept out
// of errors on principle.
[[noreturn]] void fail(GError *error)
{
    const qint32 code = error ? qint32(error->code) : -1;
    if (error)
        g_error_free(error);
    throw KeychainError::unexpectedStatus(code);
}

// Wipes the secret before the memory goes back to the allocator.
struct SecretText
{
    gchar *text = nullptr;
    ~SecretText()
    {
        if (text)
            secret_password_free(text);
    }
};

} // namespace

namespace KeychainItems {

std::optional<QByteArray> find(const QString &service, const QString &account)
{
    GError *error = nullptr;
    const QByteArray serviceBytes = service.toUtf8();
    const QByteArray accountBytes = account.toUtf8();
    SecretText found;
    found.text = secret_password_lookup_sync(
        schema(), nullptr, &error, "service", serviceBytes.constData(), "account", accountBytes.constData(), nullptr);
    if (error)
        fail(error);
    if (!found.text)
        return std::nullopt;
    return QByteArray(found.text);
}

void replace(const QString &service, const QString &account, const QByteArray &data)
{
    GError *error = nullptr;
    const QByteArray serviceBytes = service.toUtf8();
    const QByteArray accountBytes = account.toUtf8();
    // The label is what keyring tools show; it names the service only.
    const gboolean stored
        = secret_password_store_sync(schema(), SECRET_COLLECTION_DEFAULT, serviceBytes.constData(), data.constData(),
            nullptr, &error, "service", serviceBytes.constData(), "account", accountBytes.constData(), nullptr);
    if (error || !stored)
        fail(error);
}

void remove(const QString &service, const QString &account)
{
    GError *error = nullptr;
    const QByteArray serviceBytes = service.toUtf8();
    const QByteArray accountBytes = account.toUtf8();
    secret_password_clear_sync(
        schema(), nullptr, &error, "service", serviceBytes.constData(), "account", accountBytes.constData(), nullptr);
    if (error)
        fail(error);
}

} // namespace KeychainItems
