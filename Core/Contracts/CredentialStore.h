#pragma once

#include "Core/Records/SourceCredentials.h"

#include <QUuid>

#include <optional>

// The secret part of each profile, kept in the keychain and nowhere else. Synchronous: the
// keychain is reached through blocking calls, which are quick.
class CredentialStore
{
public:
    virtual ~CredentialStore() = default;

    // Replaces any earlier credentials of the profile. Throws when the keychain refuses.
    virtual void saveCredentials(SourceCredentials credentials, QUuid profileID) = 0;

    // Nothing when none are stored. Throws when the keychain cannot be read or the stored data is
    // not readable as credentials.
    virtual std::optional<SourceCredentials> loadCredentials(QUuid profileID) = 0;

    // Deleting credentials that do not exist is no error. Throws when the keychain refuses.
    virtual void deleteCredentials(QUuid profileID) = 0;
};
