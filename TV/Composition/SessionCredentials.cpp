/*
 * One mutex guards the copy and the profile it belongs to. It stays locked during the keychain
 * call, so a load on another thread waits for a running save or delete and cannot put back what
 * that replaces.
 */
#include "TV/Composition/SessionCredentials.h"

#include <QMutexLocker>

SessionCredentials::SessionCredentials(std::shared_ptr<CredentialStore> keychain)
    : m_keychain(std::move(keychain))
{ }

void SessionCredentials::saveCredentials(SourceCredentials credentials, QUuid profileID)
{
    QMutexLocker locker(&m_mutex);
    // The keychain goes first: when it throws, the copy stays as it was.
    m_keychain->saveCredentials(credentials, profileID);
    m_profileID = profileID;
    m_copy = std::move(credentials);
}

std::optional<SourceCredentials> SessionCredentials::loadCredentials(QUuid profileID)
{
    QMutexLocker locker(&m_mutex);
    if (m_copy && m_profileID == profileID)
        return m_copy;
    std::optional<SourceCredentials> loaded = m_keychain->loadCredentials(profileID);
    if (loaded) {
        m_profileID = profileID;
        m_copy = loaded;
    }
    return loaded;
}

void SessionCredentials::deleteCredentials(QUuid profileID)
{
    QMutexLocker locker(&m_mutex);
    // The copy goes first: a keychain that refuses must not leave it answering for deleted data.
    if (m_profileID == profileID)
        m_copy.reset();
    m_keychain->deleteCredentials(profileID);
}
