#pragma once

#include "Core/Runtime/CancellationToken.h"
#include "Core/Runtime/Url.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QCoroTask>
#include <QList>

#include <memory>
#include <optional>
#include <utility>

// One request as its caller built it. The address stays our own Url up to the network layer,
// which alone turns it into a QUrl.
struct HTTPRequest
{
    QByteArray method = QByteArrayLiteral("GET");
    Url url;
    // Sent in addition to what the transport itself sends; a later field of the same name
    // replaces an earlier one.
    QList<std::pair<QByteArray, QByteArray>> headers;
    // Seconds the transfer may go without receiving data. Where the transport has a limit of its
    // own, the shorter of the two applies; none leaves the transport's.
    std::optional<double> timeout;
};

// The head of an HTTP answer: the status code and the header fields as they came, in their
// order and spelling.
struct HTTPResponse
{
    int statusCode = 0;
    QList<std::pair<QByteArray, QByteArray>> headers;

    // The first field of that name, compared without letter case; none when it is absent.
    std::optional<QByteArray> header(QByteArrayView name) const;
};

// The in-memory request/response call of the portal client. Statuses are not judged here: any
// answer that is an HTTP answer comes back, whatever its status code.
class HTTPClient
{
public:
    struct Result
    {
        QByteArray body;
        HTTPResponse response;
    };

    // Takes an answer's body piece by piece, in order, on the fetching thread, so that its reader
    // can start before the body is complete. A piece is valid only during the call.
    class BodyReceiver
    {
    public:
        virtual ~BodyReceiver() = default;
        virtual void receive(QByteArrayView piece) = 0;
    };

    virtual ~HTTPClient() = default;

    // Throws URLError for every failure of the transport, URLError::badServerResponse when the
    // answer is not an HTTP answer, and CancelledError when the token is cancelled; never an
    // error for a status code. Runs on the calling thread, which must run a Qt event loop.
    virtual QCoro::Task<Result> fetchData(HTTPRequest request, CancellationToken cancellation = {}) = 0;

    // As fetchData, but the body goes to receiver instead of the result (whose body is empty),
    // whatever the status. A transport that cannot hand on pieces hands on the whole body once
    // it has arrived. On a failure, receiver has had part of the body or none of it.
    virtual QCoro::Task<HTTPResponse> fetchInto(
        HTTPRequest request, std::shared_ptr<BodyReceiver> receiver, CancellationToken cancellation = {});
};
