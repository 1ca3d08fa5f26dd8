#pragma once

#include "Core/Contracts/CredentialStore.h"

#include <QByteArray>
#include <QHash>

#include <exception>

// Credentials in memory, kept as the JSON the keychain item holds, so that a test can put in data
// that cannot be read.
class FakeCredentialStore : public CredentialStore
{
public:
    // The item data per profile.
    QHash<QUuid, QByteArray> items;
    // When set, every operation fails with it, as a locked or missing keychain would.
    std::exception_ptr failure;
    // Reads asked for, failed ones included.
    int loads = 0;

    void saveCredentials(SourceCredentials credentials, QUuid profileID) override;
    std::optional<SourceCredentials> loadCredentials(QUuid profileID) override;
    void deleteCredentials(QUuid profileID) override;
};
