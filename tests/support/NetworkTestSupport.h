#pragma once

#include "Core/Runtime/Url.h"
#include "Network/Http/HTTPClient.h"
#include "Network/Http/URLError.h"
#include "tests/support/TestUrl.h"

#include <QByteArray>
#include <QHostAddress>
#include <QNetworkInformation>
#include <QTcpServer>

// Small pieces shared by the tests of the network layer (header only: only tests that link the
// Network library include it).
namespace NetworkTestSupport {

inline HTTPRequest requestFor(const QString &address)
{
    HTTPRequest request;
    request.url = url(address);
    return request;
}

// Bytes that do not compress, the same on every run.
inline QByteArray noise(qsizetype size, quint32 seed = 777)
{
    QByteArray bytes(size, Qt::Uninitialized);
    quint32 value = seed;
    for (char &byte : bytes) {
        value = value * 1103515245u + 12345u;
        byte = char(value >> 24);
    }
    return bytes;
}

// On a machine that the system reports offline, a name that cannot be looked up means no
// connection rather than a wrong address.
inline int hostNotFoundCode()
{
    QNetworkInformation::loadBackendByFeatures(QNetworkInformation::Feature::Reachability);
    const QNetworkInformation *information = QNetworkInformation::instance();
    return information && information->reachability() == QNetworkInformation::Reachability::Disconnected
        ? URLError::notConnectedToInternet
        : URLError::cannotFindHost;
}

// A port on which nothing listens.
inline quint16 closedPort()
{
    QTcpServer server;
    if (!server.listen(QHostAddress::LocalHost))
        return 0;
    return server.serverPort();
}

} // namespace NetworkTestSupport
