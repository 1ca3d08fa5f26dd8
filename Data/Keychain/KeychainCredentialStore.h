#pragma once

#include "Core/Contracts/CredentialStore.h"

#include <QString>

// Each profile's source credentials as one keychain item: the service given here, the profile's
// UUID as the account, and the compact JSON of the credentials as the data.
class KeychainCredentialStore : public CredentialStore
{
public:
    explicit KeychainCredentialStore(QString service = QStringLiteral("ch.zuvo.ondivo.credentials"));

    const QString &service() const { return m_service; }

    void saveCredentials(SourceCredentials credentials, QUuid profileID) override;
    std::optional<SourceCredentials> loadCredentials(QUuid profileID) override;
    void deleteCredentials(QUuid profileID) override;

    // The account of a profile's item: its UUID in upper-case hexadecimal, 8-4-4-4-12.
    static QString account(QUuid profileID);

private:
    QString m_service;
};
