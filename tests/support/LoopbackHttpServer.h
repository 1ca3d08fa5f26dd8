#pragma once

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QPair>
#include <QString>
#include <QUrl>

#include <functional>
#include <optional>

class QTcpServer;

// An HTTP/1.1 server on 127.0.0.1 that a test starts itself, scripted per path, so network code
// can be tested against real sockets without leaving the machine. It lives on the test's thread
// and serves from whatever event loop runs there: QSignalSpy::wait, QTRY_*, QCoro::waitFor.
// Connections stay open between requests (keep-alive) and any number of them are served at once.
class LoopbackHttpServer : public QObject
{
    Q_OBJECT

public:
    using Header = QPair<QByteArray, QByteArray>;

    // One request as it arrived. Path and query are the wire text: percent-escapes stay as sent.
    struct Request
    {
        QString method;
        QString path;
        QString query; // the text after "?", empty when there is none
        QList<Header> headers; // in the order and spelling of the request
        QByteArray body;

        // The first header of that name, compared without case; empty when absent.
        QByteArray header(const QByteArray &name) const;
    };

    struct Response
    {
        int status = 200;
        QByteArray reason {}; // empty: the usual phrase of the status
        // Sent as given. A scripted Content-Length replaces the true one; a scripted Content-Range
        // turns off the server's own handling of Range requests.
        QList<Header> headers {};
        QByteArray body {};
        // Sends gzip(body) with "Content-Encoding: gzip". A body that is itself a gzip file is
        // simply body = gzip(data) without this switch.
        bool gzipEncoded = false;
        // "Transfer-Encoding: chunked" instead of Content-Length, one chunk per piece.
        bool chunked = false;
        // Waits this long after the request before answering at all.
        int headerDelayMs = 0;
        // The body goes out in pieces of this many bytes (0: one piece), each after a wait of
        // pieceDelayMs, so a body can stall right after the headers or trickle in.
        qsizetype pieceSize = 0;
        int pieceDelayMs = 0;
        // Closes the connection after this many bytes of the body, though Content-Length (or the
        // header of the chunk under way) announced more.
        std::optional<qsizetype> truncateAfter {};
        // Closes the connection after headerDelayMs without sending a byte.
        bool closeWithoutAnswer = false;
    };

    using Handler = std::function<Response(const Request &)>;

    explicit LoopbackHttpServer(QObject *parent = nullptr);
    ~LoopbackHttpServer() override;

    // Listens on 127.0.0.1 on a port the system chooses.
    bool listen();
    quint16 port() const;
    // "http://127.0.0.1:<port>" followed by pathAndQuery, which starts with "/".
    QString address(const QString &pathAndQuery = QString()) const;
    QUrl url(const QString &pathAndQuery) const;

    // A route with a query answers only that exact raw query and is preferred to the route of
    // its path alone. Scripting the same path (and query) again replaces the earlier answer.
    void route(const QString &path, const Response &response);
    void route(const QString &path, const QString &query, const Response &response);
    void route(const QString &path, Handler handler);
    void route(const QString &path, const QString &query, Handler handler);
    // Answers what no route takes; without it such requests get 404.
    void setFallback(Handler handler);

    QList<Request> requests() const;
    qsizetype requestCount() const;
    qsizetype requestCount(const QString &path) const;
    // Connections accepted so far: fewer connections than requests shows keep-alive at work.
    qsizetype connectionCount() const;

    static QByteArray gzip(const QByteArray &data);

Q_SIGNALS:
    void requestReceived(const QString &path);

private:
    friend class LoopbackHttpConnection;

    struct Route
    {
        QString path;
        std::optional<QString> query;
        Handler handler;
    };

    void acceptConnections();
    Response answer(const Request &request);
    void addRoute(Route route);

    QTcpServer *m_server = nullptr;
    QList<Route> m_routes;
    Handler m_fallback;
    QList<Request> m_requests;
    qsizetype m_connections = 0;
};
