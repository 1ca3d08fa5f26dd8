/*
 * Serves scripted HTTP answers on the loopback interface. The server accepts sockets, records
 * requests and picks a response by route; each connection object buffers input, cuts one whole
 * request off it and writes the answer through a chain of steps that may be delayed by timers.
 * Only one answer per connection is under way at a time, and input that arrives meanwhile waits in
 * the buffer until the answer is finished. Closing a connection stops the steps still waiting on a
 * timer.
 */
#include "tests/support/LoopbackHttpServer.h"

#include <QHostAddress>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

#include <algorithm>
#include <limits>
#include <zlib.h>

namespace {

using Header = LoopbackHttpServer::Header;

bool hasHeader(const QList<Header> &headers, const QByteArray &name)
{
    for (const Header &header : headers) {
        if (header.first.compare(name, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

// The first header of that name wins. An absent header and an empty one both give an empty array,
// so callers that must tell them apart use hasHeader.
QByteArray headerValue(const QList<Header> &headers, const QByteArray &name)
{
    for (const Header &header : headers) {
        if (header.first.compare(name, Qt::CaseInsensitive) == 0)
            return header.second;
    }
    return QByteArray();
}

// Matches whole comma-separated entries whatever their case: "keep-alive, Close" has the token
// "close", while "closed" does not.
bool headerHasToken(const QList<Header> &headers, const QByteArray &name, const QByteArray &token)
{
    for (const QByteArray &part : headerValue(headers, name).split(',')) {
        if (part.trimmed().compare(token, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

std::optional<qint64> decimal(const QByteArray &text)
{
    // Eighteen digits always fit in a qint64, so the loop below cannot overflow. Signs and spaces
    // are refused as well, which toLongLong would let through.
    if (text.isEmpty() || text.size() > 18)
        return std::nullopt;
    qint64 value = 0;
    for (const char c : text) {
        if (c < '0' || c > '9')
            return std::nullopt;
        value = value * 10 + (c - '0');
    }
    return value;
}

QByteArray reasonPhrase(int status)
{
    switch (status) {
    case 200:
        return "OK";
    case 201:
        return "Created";
    case 204:
        return "No Content";
    case 206:
        return "Partial Content";
    case 301:
        return "Moved Permanently";
    case 302:
        return "Found";
    case 304:
        return "Not Modified";
    case 307:
        return "Temporary Redirect";
    case 400:
        return "Bad Request";
    case 401:
        return "Unauthorized";
    case 403:
        return "Forbidden";
    case 404:
        return "Not Found";
    case 416:
        return "Range Not Satisfiable";
    case 429:
        return "Too Many Requests";
    case 500:
        return "Internal Server Error";
    case 502:
        return "Bad Gateway";
    case 503:
        return "Service Unavailable";
    case 504:
        return "Gateway Timeout";
    default:
        // Keeps the status line complete for a code that has no phrase here.
        return "Status";
    }
}

// Applies a single "bytes=a-b" or "bytes=a-" range to a 200 answer. Any other form is ignored
// and the whole body goes out, which HTTP allows a server to do.
void applyRange(const QByteArray &range, int &status, QList<Header> &headers, QByteArray &payload)
{
    if (!range.startsWith("bytes=") || range.contains(','))
        return;
    const QList<QByteArray> bounds = range.mid(6).trimmed().split('-');
    if (bounds.size() != 2)
        return;
    // A suffix form such as "bytes=-5" has an empty first bound, which decimal refuses, so the
    // whole body is sent.
    const std::optional<qint64> first = decimal(bounds[0]);
    // An open end becomes the largest value and is cut to the last byte below.
    const std::optional<qint64> last
        = bounds[1].isEmpty() ? std::optional<qint64>(std::numeric_limits<qint64>::max()) : decimal(bounds[1]);
    if (!first || !last || *last < *first)
        return;
    const qint64 length = payload.size();
    if (*first >= length) {
        status = 416;
        headers.emplaceBack("Content-Range", "bytes */" + QByteArray::number(length));
        payload.clear();
        return;
    }
    // Both bounds are inclusive, hence the minus one here and the plus one in the length. For 10
    // bytes, "bytes=2-5" sends 4 bytes as "bytes 2-5/10" and "bytes=8-" sends 2 as "bytes 8-9/10".
    const qint64 end = std::min(*last, length - 1);
    status = 206;
    headers.emplaceBack("Content-Range",
        "bytes " + QByteArray::number(*first) + '-' + QByteArray::number(end) + '/' + QByteArray::number(length));
    payload = payload.mid(*first, end - *first + 1);
}

} // namespace

// One accepted connection: reads requests one after the other and answers each as scripted.
class LoopbackHttpConnection : public QObject
{
public:
    LoopbackHttpConnection(QTcpSocket *socket, LoopbackHttpServer *server)
        : QObject(server)
        , m_server(server)
        , m_socket(socket)
    {
        // The socket is taken over from the QTcpServer, so it is destroyed together with this
        // connection.
        m_socket->setParent(this);
        connect(m_socket, &QTcpSocket::readyRead, this, [this] {
            // Input is stored even while an answer is under way; serveNext then returns at once
            // and finish picks the bytes up later.
            m_input.append(m_socket->readAll());
            serveNext();
        });
        connect(m_socket, &QTcpSocket::disconnected, this, [this] {
            m_closed = true;
            // Deletion is deferred because the signal can arrive while a method of this object is
            // still on the stack.
            deleteLater();
        });
    }

private:
    enum class Parse { Incomplete, Complete, Malformed };

    void serveNext()
    {
        if (m_busy || m_closed)
            return;
        LoopbackHttpServer::Request request;
        bool keepAlive = true;
        switch (takeRequest(request, keepAlive)) {
        case Parse::Incomplete:
            return;
        // After a malformed request there is no telling where the next one begins, so the
        // connection cannot be reused.
        case Parse::Malformed:
            m_socket->write("HTTP/1.1 400 Bad Request\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
            close();
            return;
        case Parse::Complete:
            m_busy = true;
            begin(request, keepAlive);
            return;
        }
    }

    // Takes one whole request off the input; a request whose body has not fully arrived waits.
    Parse takeRequest(LoopbackHttpServer::Request &request, bool &keepAlive)
    {
        const qsizetype headEnd = m_input.indexOf("\r\n\r\n");
        if (headEnd < 0)
            return Parse::Incomplete;
        QList<QByteArray> lines = m_input.left(headEnd).split('\n');
        for (QByteArray &line : lines) {
            if (line.endsWith('\r'))
                line.chop(1);
        }
        const QList<QByteArray> requestLine = lines.takeFirst().split(' ');
        // The target must be a path, so a full URL or "*" in the request line counts as malformed.
        if (requestLine.size() != 3 || requestLine[0].isEmpty() || !requestLine[1].startsWith('/'))
            return Parse::Malformed;
        const QByteArray &version = requestLine[2];
        if (version != "HTTP/1.1" && version != "HTTP/1.0")
            return Parse::Malformed;
        request.method = QString::fromLatin1(requestLine[0]);
        const QByteArray &target = requestLine[1];
        // Splits at the first question mark: "/a?b=1" gives path "/a" and query "b=1". Percent
        // escapes stay as they were received.
        const qsizetype question = target.indexOf('?');
        request.path = QString::fromLatin1(question < 0 ? target : target.left(question));
        request.query = question < 0 ? QString() : QString::fromLatin1(target.mid(question + 1));
        for (const QByteArray &line : std::as_const(lines)) {
            const qsizetype colon = line.indexOf(':');
            // Refuses a line without a colon as well as one with an empty name.
            if (colon <= 0)
                return Parse::Malformed;
            request.headers.emplaceBack(line.left(colon), line.mid(colon + 1).trimmed());
        }

        // Skips the head and the four bytes of the blank line that ends it.
        qsizetype consumed = headEnd + 4;
        // Chunked coding takes precedence over Content-Length. A request with neither has no body.
        if (headerHasToken(request.headers, "Transfer-Encoding", "chunked")) {
            const Parse body = takeChunkedBody(consumed, request.body);
            if (body != Parse::Complete)
                return body;
        } else if (hasHeader(request.headers, "Content-Length")) {
            const std::optional<qint64> length = decimal(headerValue(request.headers, "Content-Length"));
            if (!length)
                return Parse::Malformed;
            if (m_input.size() - consumed < *length)
                return Parse::Incomplete;
            request.body = m_input.mid(consumed, *length);
            consumed += *length;
        }
        // Bytes past this request stay in the buffer as the start of the next one.
        m_input.remove(0, consumed);

        // HTTP/1.1 keeps the connection open unless told otherwise; HTTP/1.0 closes it unless
        // asked to keep it.
        keepAlive = version == "HTTP/1.1" ? !headerHasToken(request.headers, "Connection", "close")
                                          : headerHasToken(request.headers, "Connection", "keep-alive");
        return Parse::Complete;
    }

    // Joins the chunks into body and moves position past the message only when all of it is there.
    // For "4;x=1", the data "Wiki" and a closing "0" chunk, the body is "Wiki".
    Parse takeChunkedBody(qsizetype &position, QByteArray &body)
    {
        qsizetype at = position;
        for (;;) {
            const qsizetype lineEnd = m_input.indexOf("\r\n", at);
            if (lineEnd < 0)
                return Parse::Incomplete;
            QByteArray sizeText = m_input.mid(at, lineEnd - at);
            // Drops a chunk extension; what is left is hexadecimal, so "1a" means 26 bytes.
            sizeText.truncate(sizeText.indexOf(';') < 0 ? sizeText.size() : sizeText.indexOf(';'));
            bool ok = false;
            const qint64 size = sizeText.trimmed().toLongLong(&ok, 16);
            if (!ok || size < 0)
                return Parse::Malformed;
            at = lineEnd + 2;
            if (size == 0)
                break;
            // The two extra bytes are the line break after the chunk data.
            if (m_input.size() - at < size + 2)
                return Parse::Incomplete;
            body.append(m_input.mid(at, size));
            at += size + 2;
        }
        // Trailer lines up to the empty line that ends the message.
        for (;;) {
            const qsizetype lineEnd = m_input.indexOf("\r\n", at);
            if (lineEnd < 0)
                return Parse::Incomplete;
            const bool last = lineEnd == at;
            at = lineEnd + 2;
            if (last)
                break;
        }
        position = at;
        return Parse::Complete;
    }

    void begin(const LoopbackHttpServer::Request &request, bool keepAlive)
    {
        // Recorded and signalled before the handler is asked, so a directly connected slot can
        // still change the routes for this very request.
        m_server->m_requests.append(request);
        Q_EMIT m_server->requestReceived(request.path);
        m_response = m_server->answer(request);
        if (m_response.closeWithoutAnswer) {
            // The header delay also applies when the connection is dropped without an answer.
            after(m_response.headerDelayMs, &LoopbackHttpConnection::close);
            return;
        }

        QList<Header> headers = m_response.headers;
        // Compression comes before the range is applied, so ranges and Content-Length count
        // compressed bytes.
        m_payload = m_response.gzipEncoded ? LoopbackHttpServer::gzip(m_response.body) : m_response.body;
        if (m_response.gzipEncoded)
            headers.emplaceBack("Content-Encoding", "gzip");
        const QByteArray range = request.header("Range");
        // A scripted status other than 200 or a scripted Content-Range means the test handles
        // ranges itself.
        if (m_response.status == 200 && !range.isEmpty() && !hasHeader(headers, "Content-Range")) {
            applyRange(range, m_response.status, headers, m_payload);
            // The scripted reason belonged to the 200, so the phrase for 206 or 416 is used
            // instead.
            if (m_response.status != 200)
                m_response.reason.clear();
        }

        const int status = m_response.status;
        const bool noBodyStatus = (status >= 100 && status < 200) || status == 204 || status == 304;
        // A HEAD answer keeps the length header of the body it leaves out.
        m_sendsBody = !noBodyStatus && request.method != QLatin1String("HEAD");
        // Framing headers set by the script are left alone, which lets a test announce a length
        // that differs from the payload.
        if (!noBodyStatus) {
            if (m_response.chunked && !hasHeader(headers, "Transfer-Encoding"))
                headers.emplaceBack("Transfer-Encoding", "chunked");
            else if (!m_response.chunked && !hasHeader(headers, "Content-Length"))
                headers.emplaceBack("Content-Length", QByteArray::number(m_payload.size()));
        }
        // A truncated answer must end the connection, because the client is still waiting for the
        // rest. A truncation at zero counts too: the head goes out and nothing else.
        m_keepAlive = keepAlive && !m_response.truncateAfter && !headerHasToken(headers, "Connection", "close");
        // A dropped connection does not announce itself; an orderly close does.
        if (!m_keepAlive && !m_response.truncateAfter && !hasHeader(headers, "Connection"))
            headers.emplaceBack("Connection", "close");

        m_head = "HTTP/1.1 " + QByteArray::number(status) + ' '
            + (m_response.reason.isEmpty() ? reasonPhrase(status) : m_response.reason) + "\r\n";
        for (const Header &header : std::as_const(headers))
            m_head += header.first + ": " + header.second + "\r\n";
        m_head += "\r\n";
        m_sent = 0;
        after(m_response.headerDelayMs, &LoopbackHttpConnection::sendHead);
    }

    void sendHead()
    {
        m_socket->write(m_head);
        if (!m_sendsBody) {
            finish();
            return;
        }
        after(m_response.pieceDelayMs, &LoopbackHttpConnection::sendPieces);
    }

    // Loops rather than recursing, so a body in many undelayed pieces cannot exhaust the stack.
    // A truncated body stops inside its piece; a chunk header still announces the whole piece.
    void sendPieces()
    {
        const qsizetype size = m_payload.size();
        const qsizetype end
            = m_response.truncateAfter ? std::clamp<qsizetype>(*m_response.truncateAfter, 0, size) : size;
        while (m_sent < end) {
            const qsizetype piece
                = m_response.pieceSize > 0 ? std::min(m_response.pieceSize, size - m_sent) : size - m_sent;
            const qsizetype written = std::min(piece, end - m_sent);
            if (m_response.chunked) {
                m_socket->write(QByteArray::number(piece, 16) + "\r\n" + m_payload.mid(m_sent, written)
                    + (written == piece ? "\r\n" : ""));
            } else {
                m_socket->write(m_payload.mid(m_sent, written));
            }
            m_sent += written;
            // Only gaps between pieces are delayed here; the wait before the first piece is made
            // in sendHead.
            if (m_sent < end && m_response.pieceDelayMs > 0) {
                after(m_response.pieceDelayMs, &LoopbackHttpConnection::sendPieces);
                return;
            }
        }
        // Comes before the final chunk, so a chunked body stays unfinished even when all its bytes
        // were sent.
        if (m_response.truncateAfter) {
            close();
            return;
        }
        if (m_response.chunked)
            m_socket->write("0\r\n\r\n");
        finish();
    }

    void finish()
    {
        if (!m_keepAlive) {
            close();
            return;
        }
        // The flag must be cleared first, or serveNext would return without looking at requests
        // that arrived during this answer.
        m_busy = false;
        serveNext();
    }

    void close()
    {
        // Set before disconnecting, since the socket may still be sending written data and
        // receiving more; neither new input nor a timer may start another step.
        m_closed = true;
        m_socket->disconnectFromHost();
    }

    void after(int delayMs, void (LoopbackHttpConnection::*step)())
    {
        // Without a delay the step runs inside this call, so callers set up all state beforehand
        // and do nothing afterwards.
        if (delayMs <= 0) {
            (this->*step)();
            return;
        }
        // Passing this as context cancels the timer when the connection is destroyed; the check
        // covers the time between closing and deletion.
        QTimer::singleShot(delayMs, Qt::PreciseTimer, this, [this, step] {
            if (!m_closed)
                (this->*step)();
        });
    }

    // Also the QObject parent, which deletes connections that are still open.
    LoopbackHttpServer *m_server;
    QTcpSocket *m_socket;
    QByteArray m_input;
    bool m_busy = false;
    bool m_closed = false;

    // The answer under way.
    LoopbackHttpServer::Response m_response;
    QByteArray m_head;
    QByteArray m_payload;
    // Payload bytes written so far, without chunk framing.
    qsizetype m_sent = 0;
    bool m_sendsBody = true;
    bool m_keepAlive = true;
};

QByteArray LoopbackHttpServer::Request::header(const QByteArray &name) const
{
    return headerValue(headers, name);
}

LoopbackHttpServer::LoopbackHttpServer(QObject *parent)
    : QObject(parent)
    , m_server(new QTcpServer(this))
{
    connect(m_server, &QTcpServer::newConnection, this, &LoopbackHttpServer::acceptConnections);
}

LoopbackHttpServer::~LoopbackHttpServer() = default;

bool LoopbackHttpServer::listen()
{
    // Port 0 lets the system choose a free port, so port() and the addresses built from it are
    // useful only after this succeeds.
    if (m_server->listen(QHostAddress::LocalHost, 0))
        return true;
    qWarning("loopback server cannot listen: %s", qPrintable(m_server->errorString()));
    return false;
}

quint16 LoopbackHttpServer::port() const
{
    return m_server->serverPort();
}

QString LoopbackHttpServer::address(const QString &pathAndQuery) const
{
    // The path is appended after arg() has run, so a "%20" or "%1" in it is not taken for a place
    // marker. It has to bring its own leading slash.
    return QStringLiteral("http://127.0.0.1:%1").arg(port()) + pathAndQuery;
}

QUrl LoopbackHttpServer::url(const QString &pathAndQuery) const
{
    return QUrl(address(pathAndQuery));
}

void LoopbackHttpServer::route(const QString &path, const Response &response)
{
    route(path, [response](const Request &) { return response; });
}

void LoopbackHttpServer::route(const QString &path, const QString &query, const Response &response)
{
    route(path, query, [response](const Request &) { return response; });
}

void LoopbackHttpServer::route(const QString &path, Handler handler)
{
    // A missing query makes the route answer the path with any query.
    addRoute({ path, std::nullopt, std::move(handler) });
}

void LoopbackHttpServer::route(const QString &path, const QString &query, Handler handler)
{
    addRoute({ path, query, std::move(handler) });
}

void LoopbackHttpServer::setFallback(Handler handler)
{
    m_fallback = std::move(handler);
}

QList<LoopbackHttpServer::Request> LoopbackHttpServer::requests() const
{
    return m_requests;
}

qsizetype LoopbackHttpServer::requestCount() const
{
    return m_requests.size();
}

qsizetype LoopbackHttpServer::requestCount(const QString &path) const
{
    // The query is ignored, so "/a?x=1" and "/a?x=2" both count for "/a".
    return std::count_if(
        m_requests.cbegin(), m_requests.cend(), [&path](const Request &request) { return request.path == path; });
}

qsizetype LoopbackHttpServer::connectionCount() const
{
    // Counts accepted connections and does not drop when one closes; fewer connections than
    // requests means that some were reused.
    return m_connections;
}

QByteArray LoopbackHttpServer::gzip(const QByteArray &data)
{
    z_stream stream {};
    // 15 + 16: the largest window, wrapped as a gzip file rather than a zlib stream.
    if (deflateInit2(&stream, Z_BEST_COMPRESSION, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        qFatal("deflateInit2 failed");
    QByteArray output;
    qsizetype offset = 0;
    int result = Z_OK;
    while (result != Z_STREAM_END) {
        // zlib counts its input in a uInt, so larger data is handed over in slices.
        if (stream.avail_in == 0 && offset < data.size()) {
            const qsizetype take = std::min<qsizetype>(data.size() - offset, std::numeric_limits<uInt>::max());
            stream.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(data.constData() + offset));
            stream.avail_in = static_cast<uInt>(take);
            offset += take;
        }
        char buffer[16384];
        stream.next_out = reinterpret_cast<Bytef *>(buffer);
        stream.avail_out = sizeof buffer;
        // Z_FINISH is passed once the last slice has been handed over. Empty data gets it at once
        // and still yields a complete gzip file.
        result = deflate(&stream, offset < data.size() ? Z_NO_FLUSH : Z_FINISH);
        // Z_BUF_ERROR only means no progress was possible this time; the next round brings a fresh
        // output buffer.
        if (result != Z_OK && result != Z_STREAM_END && result != Z_BUF_ERROR)
            qFatal("deflate failed");
        output.append(buffer, static_cast<qsizetype>(sizeof buffer - stream.avail_out));
    }
    deflateEnd(&stream);
    return output;
}

void LoopbackHttpServer::acceptConnections()
{
    // One signal can stand for several waiting sockets, so the queue is emptied.
    while (QTcpSocket *socket = m_server->nextPendingConnection()) {
        new LoopbackHttpConnection(socket, this);
        ++m_connections;
    }
}

// A route with a matching query beats a path-only one, whatever the order they were added in. With
// "/a" and "/a" plus "x=1", the request "/a?x=1" gets the second and "/a?x=2" the first.
LoopbackHttpServer::Response LoopbackHttpServer::answer(const Request &request)
{
    for (const Route &route : std::as_const(m_routes)) {
        if (route.path == request.path && route.query == request.query)
            return route.handler(request);
    }
    for (const Route &route : std::as_const(m_routes)) {
        if (route.path == request.path && !route.query)
            return route.handler(request);
    }
    if (m_fallback)
        return m_fallback(request);
    Response notFound;
    notFound.status = 404;
    notFound.headers = { { "Content-Type", "text/plain" } };
    notFound.body = "not found";
    return notFound;
}

void LoopbackHttpServer::addRoute(Route route)
{
    // Keeps at most one route per path and query, so a test can script a new answer for an address
    // midway.
    m_routes.removeIf(
        [&route](const Route &existing) { return existing.path == route.path && existing.query == route.query; });
    m_routes.append(std::move(route));
}
