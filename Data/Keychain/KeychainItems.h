#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

// Generic-password items of the Secret Service, found by the two attributes "service" and
// "account" under a schema of the program's own. Every call blocks and throws KeychainError
// (unexpectedStatus with the service's error code) when the service fails or does not answer;
// a missing item is no failure.
namespace KeychainItems {

std::optional<QByteArray> find(const QString &service, const QString &account);

// Stores the data as the one item of service and account. The service replaces an earlier item
// in the same call, so a failed write leaves the earlier item in place.
void replace(const QString &service, const QString &account, const QByteArray &data);

void remove(const QString &service, const QString &account);

} // namespace KeychainItems
