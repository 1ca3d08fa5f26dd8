#pragma once

#include "Core/Runtime/CancellationToken.h"
#include "Network/Http/HTTPClient.h"

#include <QByteArrayView>
#include <QCoroTask>
#include <QHash>
#include <QMutex>
#include <QNetworkReply>
#include <QPointer>

#include <exception>
#include <functional>
#include <memory>
#include <optional>

class QNetworkAccessManager;
class QThread;

// A session of the network layer: the settings that its requests share and one
// QNetworkAccessManager per thread that uses it (a manager serves only its own thread). Every
// manager is ephemeral: a cookie jar that keeps nothing, no cache, no credentials offered from a
// store when a server asks for them (the only credentials ever sent are those written into the
// request's own address), and TLS errors are never ignored. Redirects follow Qt's default policy,
// which never goes from https to http.
class NetworkAccess
{
public:
    // The usual request time-out of the portal client, whose session all its clients share.
    static constexpr double kSharedRequestTimeout = 20.0;

    // The largest body a transfer brings, counted after unpacking: 2 GiB.
    static constexpr qint64 kMaxBodyBytes = qint64(2) << 30;

    // How long one transfer may take and how much it may bring. A time-out that is not a positive
    // number sets no limit.
    struct Limits
    {
        // Seconds without any data arriving.
        double requestTimeout = kSharedRequestTimeout;
        // Seconds for the whole transfer.
        std::optional<double> resourceTimeout;
        // Bytes of (decoded) body; a larger body stops the transfer with dataLengthExceedsMaximum.
        std::optional<qint64> maxBodyBytes;
    };

    // Takes each piece of the body as it arrives. A returned exception stops the transfer and is
    // what send() throws.
    using BodySink = std::function<std::exception_ptr(QByteArrayView piece)>;

    // The process-wide session with the 20-second request time-out, made on first use.
    static std::shared_ptr<NetworkAccess> shared();
    // A session of its own.
    static std::shared_ptr<NetworkAccess> create(double requestTimeout);

    ~NetworkAccess();
    NetworkAccess(const NetworkAccess &) = delete;
    NetworkAccess &operator=(const NetworkAccess &) = delete;

    double requestTimeout() const { return m_requestTimeout; }
    // The manager of the calling thread, made on first use; it is deleted when that thread
    // finishes (the main thread's when the application ends) or with the session.
    QNetworkAccessManager *manager();

    // Sends the request on the calling thread's manager of the session and hands the body to
    // sink as it arrives; the limits' request time-out is lowered to the request's own time-out
    // when that one is shorter. Returns the head of the answer once the body is complete, or none
    // when the answer is not an HTTP answer: addresses of the schemes "file" and "data" count as
    // such and are never read. Throws URLError when the transport fails (see urlErrorCode),
    // CancelledError when the token is cancelled, or the sink's exception.
    static QCoro::Task<std::optional<HTTPResponse>> send(std::shared_ptr<NetworkAccess> session, HTTPRequest request,
        Limits limits, BodySink sink, CancellationToken cancellation);

    // The URLError code of a failed reply:
    // - HostNotFoundError: cannotFindHost; TimeoutError and ProxyTimeoutError: timedOut;
    // - ConnectionRefusedError, ProxyConnectionRefusedError: cannotConnectToHost;
    // - RemoteHostClosedError, ProxyConnectionClosedError: networkConnectionLost (a truncated body);
    // - NetworkSessionFailedError, TemporaryNetworkFailureError, BackgroundRequestNotAllowedError:
    //   notConnectedToInternet;
    // - SslHandshakeFailedError: secureConnectionFailed (certificate errors are never ignored);
    // - InsecureRedirectError: appTransportSecurityRequiresSecureConnection;
    // - TooManyRedirectsError: httpTooManyRedirects; ProxyNotFoundError: cannotFindHost;
    // - ProxyAuthenticationRequiredError, AuthenticationRequiredError without a status:
    //   userAuthenticationRequired;
    // - ProtocolUnknownError: unsupportedURL; ProtocolFailure: cannotParseResponse;
    // - a content error without a status (a body that cannot be decoded): cannotDecodeContentData;
    // - OperationCanceledError: cancelled (our own time-outs and cancellation are told apart
    //   before this mapping is asked);
    // - anything else: unknown.
    // When offline is true (the system reports no network), a host that is not found, a time-out
    // and an unknown network error are notConnectedToInternet instead; send() asks the system
    // through QNetworkInformation when its backend can be loaded (on the main thread only).
    static int urlErrorCode(QNetworkReply::NetworkError error, bool offline);

private:
    explicit NetworkAccess(double requestTimeout);

    const double m_requestTimeout;
    QMutex m_mutex;
    QHash<QThread *, QPointer<QNetworkAccessManager>> m_managers;
};
