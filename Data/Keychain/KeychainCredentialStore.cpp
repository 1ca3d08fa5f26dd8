#include "Data/Keychain/KeychainCredentialStore.h"

#include "Data/Keychain/KeychainError.h"
#include "Data/Keychain/KeychainItems.h"

KeychainCredentialStore::KeychainCredentialStore(QString service)
    : m_service(std::move(service))
{ }

QString KeychainCredentialStore::account(QUuid profileID)
{
    return profileID.toString(QUuid::WithoutBraces).toUpper();
}

void KeychainCredentialStore::saveCredentials(SourceCredentials credentials, QUuid profileID)
{
    // Replaced in one call, never deleted first: a refused write keeps the old login usable.
    KeychainItems::replace(m_service, account(profileID), credentials.toJsonBytes());
}

std::optional<SourceCredentials> KeychainCredentialStore::loadCredentials(QUuid profileID)
{
    const std::optional<QByteArray> data = KeychainItems::find(m_service, account(profileID));
    if (!data)
        return std::nullopt;
    try {
        return SourceCredentials::fromJsonBytes(*data);
    } catch (const AppError &) {
        // The decoder's own text may quote the item's data; it is dropped.
        throw KeychainError::corruptData();
    }
}

void KeychainCredentialStore::deleteCredentials(QUuid profileID)
{
    KeychainItems::remove(m_service, account(profileID));
}
