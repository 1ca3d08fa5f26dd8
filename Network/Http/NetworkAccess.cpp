#include "Network/Http/NetworkAccess.h"

#include "Core/Runtime/Log.h"
#include "Core/Runtime/Redaction.h"
#include "Network/Http/URLError.h"

#include <QAuthenticator>
#include <QCoreApplication>
#include <QCoroNetworkReply>
#include <QMutexLocker>
#include <QNetworkAccessManager>
#include <QNetworkCookie>
#include <QNetworkCookieJar>
#include <QNetworkInformation>
#include <QNetworkRequest>
#include <QThread>
#include <QTimer>

#include <cmath>
#include <limits>
#include <mutex>
#include <zlib.h>

namespace {

// A session keeps no cookies: none is stored, none is sent.
class NullCookieJar : public QNetworkCookieJar
{
public:
    using QNetworkCookieJar::QNetworkCookieJar;

    QList<QNetworkCookie> cookiesForUrl(const QUrl &) const override { return {}; }
    bool setCookiesFromUrl(const QList<QNetworkCookie> &, const QUrl &) override { return false; }
    bool insertCookie(const QNetworkCookie &) override { return false; }
    bool updateCookie(const QNetworkCookie &) override { return false; }
};

struct DeleteLater
{
    void operator()(QObject *object) const
    {
        if (object)
            object->deleteLater();
    }
};

// Bounds what Qt buffers for a reply; the body is handed on piece by piece anyway.
constexpr qint64 kReadBufferBytes = 1024 * 1024;
constexpr qint64 kPieceBytes = 256 * 1024;

std::optional<int> milliseconds(double seconds)
{
    if (!(seconds > 0))
        return std::nullopt;
    const double ms = std::ceil(seconds * 1000.0);
    if (ms >= double(std::numeric_limits<int>::max()))
        return std::numeric_limits<int>::max();
    return int(ms);
}

// Errors that Qt raises for an HTTP status of 400 or more: the answer itself is complete and
// is handed back like any other.
bool isStatusError(QNetworkReply::NetworkError error)
{
    return (error >= QNetworkReply::ContentAccessDenied && error <= QNetworkReply::UnknownContentError)
        || error == QNetworkReply::ProtocolInvalidOperationError
        || (error >= QNetworkReply::InternalServerError && error <= QNetworkReply::UnknownServerError);
}

// Qt knows that a HEAD answer has no body only when it is sent as one.
QNetworkReply *sendOn(QNetworkAccessManager *manager, const QNetworkRequest &request, const QByteArray &method)
{
    if (method == "GET")
        return manager->get(request);
    if (method == "HEAD")
        return manager->head(request);
    return manager->sendCustomRequest(request, method);
}

// The system's view of the network. Its backend is loaded once, on the main thread only, and
// only read there.
bool systemReportsOffline()
{
    QCoreApplication *application = QCoreApplication::instance();
    if (!application || QThread::currentThread() != application->thread())
        return false;
    static std::once_flag loaded;
    std::call_once(
        loaded, [] { QNetworkInformation::loadBackendByFeatures(QNetworkInformation::Feature::Reachability); });
    const QNetworkInformation *information = QNetworkInformation::instance();
    return information && information->reachability() == QNetworkInformation::Reachability::Disconnected;
}

// Managers of the main thread go while the application still exists: closing their connections
// (TLS ones above all) needs it.
Q_CONSTINIT QBasicMutex g_mainThreadManagersMutex;
QList<QPointer<QNetworkAccessManager>> g_mainThreadManagers;

void deleteMainThreadManagers()
{
    QList<QPointer<QNetworkAccessManager>> managers;
    {
        QMutexLocker locker(&g_mainThreadManagersMutex);
        managers.swap(g_mainThreadManagers);
    }
    for (const QPointer<QNetworkAccessManager> &manager : std::as_const(managers))
        delete manager.data();
}

void deleteWithApplication(QNetworkAccessManager *manager)
{
    QMutexLocker locker(&g_mainThreadManagersMutex);
    if (g_mainThreadManagers.isEmpty())
        qAddPostRoutine(deleteMainThreadManagers);
    g_mainThreadManagers.removeAll(nullptr);
    g_mainThreadManagers.append(manager);
}

// Streaming inflater of a "gzip" or "deflate" body; concatenated gzip members are read one
// after the other.
class ContentDecoder
{
public:
    ContentDecoder()
    {
        // 32 + 15: a zlib or a gzip header, told apart by the inflater itself.
        m_valid = inflateInit2(&m_stream, 32 + MAX_WBITS) == Z_OK;
    }
    ~ContentDecoder()
    {
        if (m_valid)
            inflateEnd(&m_stream);
    }
    ContentDecoder(const ContentDecoder &) = delete;
    ContentDecoder &operator=(const ContentDecoder &) = delete;

    // Hands the unpacked bytes to emit piece by piece; false when the data is not a valid
    // stream or emit asked to stop.
    bool feed(QByteArrayView input, const std::function<bool(QByteArrayView)> &emit)
    {
        if (!m_valid)
            return false;
        m_stream.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(input.data()));
        m_stream.avail_in = uInt(input.size());
        char output[64 * 1024];
        while (m_stream.avail_in > 0) {
            if (m_ended) {
                // Another member follows.
                if (inflateReset(&m_stream) != Z_OK)
                    return false;
                m_ended = false;
            }
            m_stream.next_out = reinterpret_cast<Bytef *>(output);
            m_stream.avail_out = sizeof output;
            const int result = inflate(&m_stream, Z_NO_FLUSH);
            if (result != Z_OK && result != Z_STREAM_END && result != Z_BUF_ERROR)
                return false;
            const qsizetype produced = qsizetype(sizeof output - m_stream.avail_out);
            if (produced > 0 && !emit(QByteArrayView(output, produced)))
                return false;
            if (result == Z_STREAM_END)
                m_ended = true;
            else if (result == Z_BUF_ERROR && produced == 0)
                break;
        }
        return true;
    }

    // The last member ended where the data ended.
    bool isComplete() const { return m_ended; }

private:
    z_stream m_stream {};
    bool m_valid = false;
    bool m_ended = false;
};

// The bookkeeping of one reply: the time-outs, the body handed on as it arrives, decoding, the
// size limit, and why we stopped the transfer when we did.
class Transfer
{
public:
    enum class Stop { none, idle, total, cancelled, tooLarge, undecodable, sink };

    Transfer(QNetworkReply *reply, NetworkAccess::Limits limits, NetworkAccess::BodySink sink, bool decodes)
        : m_reply(reply)
        , m_limits(limits)
        , m_sink(std::move(sink))
        , m_decodes(decodes)
        , m_flag(std::make_shared<Stop>(Stop::none))
    {
        m_reply->setReadBufferSize(kReadBufferBytes);
        m_idleTimer.setSingleShot(true);
        m_totalTimer.setSingleShot(true);
    }

    ~Transfer() { detach(); }
    Transfer(const Transfer &) = delete;
    Transfer &operator=(const Transfer &) = delete;

    void start()
    {
        if (const auto interval = milliseconds(m_limits.requestTimeout)) {
            m_idleTimer.setInterval(*interval);
            m_connections << QObject::connect(&m_idleTimer, &QTimer::timeout, [this] { requestStop(Stop::idle); });
            m_idleTimer.start();
        }
        if (const auto interval = milliseconds(m_limits.resourceTimeout.value_or(0))) {
            m_totalTimer.setInterval(*interval);
            m_connections << QObject::connect(&m_totalTimer, &QTimer::timeout, [this] { requestStop(Stop::total); });
            m_totalTimer.start();
        }
        m_connections << QObject::connect(m_reply, &QNetworkReply::metaDataChanged, [this] {
            activity();
            const QVariant length = m_reply->header(QNetworkRequest::ContentLengthHeader);
            if (m_limits.maxBodyBytes && !m_decoder && length.isValid() && length.toLongLong() > *m_limits.maxBodyBytes
                && contentEncoding().isEmpty())
                requestStop(Stop::tooLarge);
        });
        m_connections << QObject::connect(m_reply, &QNetworkReply::readyRead, [this] { drain(); });
        m_connections << QObject::connect(m_reply, &QNetworkReply::downloadProgress, [this] { activity(); });
        m_connections << QObject::connect(m_reply, &QNetworkReply::uploadProgress, [this] { activity(); });
        m_connections << QObject::connect(m_reply, &QNetworkReply::redirected, [this] { activity(); });
    }

    // Called from any thread; the abort itself happens on the reply's thread.
    std::function<void()> canceller() const
    {
        return [flag = m_flag, reply = m_reply] {
            QMetaObject::invokeMethod(
                reply,
                [flag, reply] {
                    if (*flag == Stop::none)
                        *flag = Stop::cancelled;
                    reply->abort();
                },
                Qt::QueuedConnection);
        };
    }

    // Once the reply has finished: takes what is left and detaches from the reply.
    void finish()
    {
        drain();
        detach();
    }

    Stop stop() const { return *m_flag; }
    std::exception_ptr sinkError() const { return m_sinkError; }

    // The body came as long as the header announced and a compressed body ended properly.
    bool bodyIsComplete() const
    {
        // After a redirect Qt 6.4 may join the lengths of the redirect and of the final answer
        // ("0, 108"); the last one is the body's.
        const QByteArray length = m_reply->rawHeader("Content-Length").split(',').last();
        if (!length.trimmed().isEmpty() && length.trimmed() != QByteArray::number(m_wireBytes))
            return false;
        return !m_decoder || m_decoder->isComplete();
    }

private:
    void detach()
    {
        m_idleTimer.stop();
        m_totalTimer.stop();
        for (const QMetaObject::Connection &connection : std::as_const(m_connections))
            QObject::disconnect(connection);
        m_connections.clear();
    }

    QByteArray contentEncoding() const { return m_reply->rawHeader("Content-Encoding").trimmed().toLower(); }

    void activity()
    {
        if (m_idleTimer.isActive())
            m_idleTimer.start();
    }

    // Aborting later, from the event loop: an abort finishes the reply at once, and the
    // awaiting coroutine must not resume inside a timer's or the reply's own signal.
    void requestStop(Stop reason)
    {
        if (*m_flag != Stop::none)
            return;
        *m_flag = reason;
        QMetaObject::invokeMethod(
            m_reply, [reply = m_reply] { reply->abort(); }, Qt::QueuedConnection);
    }

    bool deliver(QByteArrayView piece)
    {
        m_bodyBytes += piece.size();
        if (m_limits.maxBodyBytes && m_bodyBytes > *m_limits.maxBodyBytes) {
            requestStop(Stop::tooLarge);
            return false;
        }
        if (std::exception_ptr error = m_sink(piece)) {
            m_sinkError = error;
            requestStop(Stop::sink);
            return false;
        }
        return true;
    }

    void drain()
    {
        activity();
        while (*m_flag == Stop::none && m_reply->bytesAvailable() > 0) {
            if (!m_decoderChosen) {
                m_decoderChosen = true;
                const QByteArray encoding = contentEncoding();
                if (m_decodes && !encoding.isEmpty() && encoding != "identity") {
                    if (encoding != "gzip" && encoding != "x-gzip" && encoding != "deflate") {
                        requestStop(Stop::undecodable);
                        return;
                    }
                    m_decoder = std::make_unique<ContentDecoder>();
                }
            }
            const QByteArray piece = m_reply->read(kPieceBytes);
            m_wireBytes += piece.size();
            if (!m_decoder) {
                if (!deliver(piece))
                    return;
            } else if (!m_decoder->feed(piece, [this](QByteArrayView output) { return deliver(output); })) {
                requestStop(Stop::undecodable);
                return;
            }
        }
    }

    QNetworkReply *const m_reply;
    const NetworkAccess::Limits m_limits;
    const NetworkAccess::BodySink m_sink;
    const bool m_decodes;
    // Shared with queued calls that may be delivered after this object is gone.
    const std::shared_ptr<Stop> m_flag;
    QTimer m_idleTimer;
    QTimer m_totalTimer;
    QList<QMetaObject::Connection> m_connections;
    bool m_decoderChosen = false;
    std::unique_ptr<ContentDecoder> m_decoder;
    qint64 m_wireBytes = 0;
    qint64 m_bodyBytes = 0;
    std::exception_ptr m_sinkError;
};

} // namespace

NetworkAccess::NetworkAccess(double requestTimeout)
    : m_requestTimeout(requestTimeout)
{ }

NetworkAccess::~NetworkAccess()
{
    // Later, not now: a session may end inside a signal of one of its own replies.
    for (const QPointer<QNetworkAccessManager> &manager : std::as_const(m_managers)) {
        if (manager)
            manager->deleteLater();
    }
}

std::shared_ptr<NetworkAccess> NetworkAccess::shared()
{
    // Never destroyed: the session lives as long as the process.
    static const auto *session = new std::shared_ptr<NetworkAccess>(new NetworkAccess(kSharedRequestTimeout));
    return *session;
}

std::shared_ptr<NetworkAccess> NetworkAccess::create(double requestTimeout)
{
    return std::shared_ptr<NetworkAccess>(new NetworkAccess(requestTimeout));
}

QNetworkAccessManager *NetworkAccess::manager()
{
    QThread *thread = QThread::currentThread();
    QMutexLocker locker(&m_mutex);
    QPointer<QNetworkAccessManager> &slot = m_managers[thread];
    if (slot)
        return slot;

    auto *manager = new QNetworkAccessManager;
    manager->setCookieJar(new NullCookieJar);
    manager->setCache(nullptr);
    manager->setStrictTransportSecurityEnabled(false);
    manager->setAutoDeleteReplies(false);
    // Answering leaves the authenticator empty: a server that asks gets nothing but what the
    // request's own address carries, never credentials kept from another request.
    QObject::connect(
        manager, &QNetworkAccessManager::authenticationRequired, manager, [](QNetworkReply *, QAuthenticator *) {});
    QObject::connect(manager, &QNetworkAccessManager::proxyAuthenticationRequired, manager,
        [](const QNetworkProxy &, QAuthenticator *) {});

    QCoreApplication *application = QCoreApplication::instance();
    if (application && thread == application->thread())
        deleteWithApplication(manager);
    else
        QObject::connect(thread, &QThread::finished, manager, &QObject::deleteLater, Qt::DirectConnection);
    slot = manager;
    return manager;
}

int NetworkAccess::urlErrorCode(QNetworkReply::NetworkError error, bool offline)
{
    switch (error) {
    case QNetworkReply::HostNotFoundError:
    case QNetworkReply::TimeoutError:
    case QNetworkReply::UnknownNetworkError:
        if (offline)
            return URLError::notConnectedToInternet;
        break;
    default:
        break;
    }

    switch (error) {
    case QNetworkReply::HostNotFoundError:
    case QNetworkReply::ProxyNotFoundError:
        return URLError::cannotFindHost;
    case QNetworkReply::TimeoutError:
    case QNetworkReply::ProxyTimeoutError:
        return URLError::timedOut;
    case QNetworkReply::ConnectionRefusedError:
    case QNetworkReply::ProxyConnectionRefusedError:
        return URLError::cannotConnectToHost;
    case QNetworkReply::RemoteHostClosedError:
    case QNetworkReply::ProxyConnectionClosedError:
        return URLError::networkConnectionLost;
    case QNetworkReply::NetworkSessionFailedError:
    case QNetworkReply::TemporaryNetworkFailureError:
    case QNetworkReply::BackgroundRequestNotAllowedError:
        return URLError::notConnectedToInternet;
    case QNetworkReply::SslHandshakeFailedError:
        return URLError::secureConnectionFailed;
    case QNetworkReply::InsecureRedirectError:
        return URLError::appTransportSecurityRequiresSecureConnection;
    case QNetworkReply::TooManyRedirectsError:
        return URLError::httpTooManyRedirects;
    case QNetworkReply::ProxyAuthenticationRequiredError:
    case QNetworkReply::AuthenticationRequiredError:
        return URLError::userAuthenticationRequired;
    case QNetworkReply::ProtocolUnknownError:
        return URLError::unsupportedURL;
    case QNetworkReply::ProtocolFailure:
        return URLError::cannotParseResponse;
    case QNetworkReply::OperationCanceledError:
        return URLError::cancelled;
    default:
        break;
    }
    if (error >= QNetworkReply::ContentAccessDenied && error <= QNetworkReply::UnknownContentError)
        return URLError::cannotDecodeContentData;
    return URLError::unknown;
}

QCoro::Task<std::optional<HTTPResponse>> NetworkAccess::send(std::shared_ptr<NetworkAccess> session,
    HTTPRequest request, Limits limits, BodySink sink, CancellationToken cancellation)
{
    cancellation.throwIfCancelled();

    const QString scheme = request.url.scheme().value_or(QString()).toLower();
    if (scheme == QStringLiteral("file") || scheme == QStringLiteral("data"))
        co_return std::nullopt;
    if (scheme != QStringLiteral("http") && scheme != QStringLiteral("https"))
        throw URLError(URLError::unsupportedURL);
    const QUrl address = request.url.toQUrl();
    if (!address.isValid() || address.host().isEmpty())
        throw URLError(URLError::badURL);

    if (request.timeout && *request.timeout > 0
        && !(limits.requestTimeout > 0 && limits.requestTimeout <= *request.timeout))
        limits.requestTimeout = *request.timeout;

    QNetworkRequest networkRequest(address);
    bool callerChoosesEncoding = false;
    for (const auto &[name, value] : std::as_const(request.headers)) {
        networkRequest.setRawHeader(name, value);
        callerChoosesEncoding = callerChoosesEncoding || name.compare("Accept-Encoding", Qt::CaseInsensitive) == 0;
    }
    // Asking for compression ourselves keeps Qt from unpacking the body: Qt 6.4 takes a
    // compressed body that ends early for a complete one, and drops the length that would show it.
    if (!callerChoosesEncoding)
        networkRequest.setRawHeader("Accept-Encoding", "gzip, deflate");
    networkRequest.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    networkRequest.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
    networkRequest.setAttribute(QNetworkRequest::CookieLoadControlAttribute, QNetworkRequest::Manual);
    networkRequest.setAttribute(QNetworkRequest::CookieSaveControlAttribute, QNetworkRequest::Manual);
    networkRequest.setAttribute(QNetworkRequest::AuthenticationReuseAttribute, QNetworkRequest::Manual);

    std::unique_ptr<QNetworkReply, DeleteLater> reply(sendOn(session->manager(), networkRequest, request.method));
    Transfer transfer(reply.get(), limits, std::move(sink), !callerChoosesEncoding);
    transfer.start();
    CancellationRegistration registration = cancellation.onCancel(transfer.canceller());

    co_await reply.get();

    registration.reset();
    transfer.finish();
    const QString redactedAddress = Redaction::redact(request.url.text());
    switch (transfer.stop()) {
    case Transfer::Stop::none:
        break;
    case Transfer::Stop::cancelled:
        throw CancelledError();
    case Transfer::Stop::idle:
    case Transfer::Stop::total:
        qCWarning(logNetwork).noquote() << "Request timed out:" << redactedAddress;
        throw URLError(URLError::timedOut);
    case Transfer::Stop::tooLarge:
        qCWarning(logNetwork).noquote() << "Response too large:" << redactedAddress;
        throw URLError(URLError::dataLengthExceedsMaximum);
    case Transfer::Stop::undecodable:
        qCWarning(logNetwork).noquote() << "Response body cannot be decoded:" << redactedAddress;
        throw URLError(URLError::cannotDecodeContentData);
    case Transfer::Stop::sink:
        std::rethrow_exception(transfer.sinkError());
    }

    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    const QNetworkReply::NetworkError error = reply->error();
    // A redirect that Qt does not follow because its target is missing or not a web address is
    // an answer like any other.
    const bool unfollowedRedirect = status.isValid() && status.toInt() >= 300 && status.toInt() <= 399
        && error == QNetworkReply::ProtocolUnknownError;
    const bool statusAnswer = status.isValid() && status.toInt() >= 400 && isStatusError(error);
    if (error != QNetworkReply::NoError && !statusAnswer && !unfollowedRedirect) {
        const QString detail = Redaction::redact(reply->errorString());
        const int code = urlErrorCode(error, systemReportsOffline());
        qCWarning(logNetwork).noquote() << "Request failed:" << code << detail;
        throw URLError(code, detail);
    }
    if (!status.isValid())
        co_return std::nullopt;

    const int statusCode = status.toInt();
    const bool bodyExpected = error == QNetworkReply::NoError && request.method != "HEAD" && statusCode != 204
        && statusCode != 304 && statusCode >= 200;
    if (bodyExpected && !transfer.bodyIsComplete()) {
        qCWarning(logNetwork).noquote() << "Response body ended early:" << redactedAddress;
        throw URLError(URLError::networkConnectionLost);
    }

    HTTPResponse response;
    response.statusCode = statusCode;
    for (const auto &[name, value] : reply->rawHeaderPairs())
        response.headers.append({ name, value });
    co_return response;
}
