#pragma once

#include "Core/Contracts/CredentialStore.h"

#include <QMutex>

#include <memory>
#include <optional>

// One session's copy of its profile's credentials: read from the keychain once, on first use,
// and then handed out from memory, so that zapping through channels never waits on the keychain.
// Writes go through to the keychain and keep the copy in step. The copy lives as long as the
// session's models hold this object and is never logged.
class SessionCredentials : public CredentialStore
{
public:
    explicit SessionCredentials(std::shared_ptr<CredentialStore> keychain);

    void saveCredentials(SourceCredentials credentials, QUuid profileID) override;
    // A failed or empty read is not kept: the next use asks the keychain again.
    std::optional<SourceCredentials> loadCredentials(QUuid profileID) override;
    void deleteCredentials(QUuid profileID) override;

private:
    const std::shared_ptr<CredentialStore> m_keychain;
    QMutex m_mutex;
    QUuid m_profileID;
    std::optional<SourceCredentials> m_copy;
};
