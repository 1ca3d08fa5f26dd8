/*
 * Turns credentials into JSON bytes on saving and parses them on loading, so data a test puts into
 * items is parsed as well. A set failure is thrown before the items are read or changed.
 */
#include "tests/support/FakeCredentialStore.h"

void FakeCredentialStore::saveCredentials(SourceCredentials credentials, QUuid profileID)
{
    if (failure)
        std::rethrow_exception(failure);
    items.insert(profileID, credentials.toJsonBytes());
}

std::optional<SourceCredentials> FakeCredentialStore::loadCredentials(QUuid profileID)
{
    ++loads;
    if (failure)
        std::rethrow_exception(failure);
    const auto found = items.constFind(profileID);
    if (found == items.constEnd())
        return std::nullopt;
    return SourceCredentials::fromJsonBytes(*found);
}

void FakeCredentialStore::deleteCredentials(QUuid profileID)
{
    if (failure)
        std::rethrow_exception(failure);
    items.remove(profileID);
}
