#include "Network/Http/URLSessionHTTPClient.h"

#include "Network/Http/NetworkAccess.h"
#include "Network/Http/URLError.h"

#include <algorithm>
#include <exception>
#include <optional>

URLSessionHTTPClient::URLSessionHTTPClient(double timeout)
    : m_session(
        timeout == NetworkAccess::kSharedRequestTimeout ? NetworkAccess::shared() : NetworkAccess::create(timeout))
{ }

namespace {

NetworkAccess::Limits limitsOf(const NetworkAccess &session)
{
    NetworkAccess::Limits limits;
    limits.requestTimeout = session.requestTimeout();
    // The body is unpacked here, so a small compressed answer must not grow without bound.
    limits.maxBodyBytes = NetworkAccess::kMaxBodyBytes;
    return limits;
}

} // namespace

QCoro::Task<HTTPClient::Result> URLSessionHTTPClient::fetchData(HTTPRequest request, CancellationToken cancellation)
{
    const std::shared_ptr<NetworkAccess> session = m_session;
    const NetworkAccess::Limits limits = limitsOf(*session);
    const auto body = std::make_shared<QByteArray>();
    const auto collect = [body](QByteArrayView piece) -> std::exception_ptr {
        // QByteArray grows by little more than each piece asks for, copying the body every time:
        // a list answer of a hundred megabytes would be copied hundreds of times. Doubled room
        // costs only address space until it is written.
        const qsizetype needed = body->size() + piece.size();
        if (needed > body->capacity())
            body->reserve(std::max(needed, 2 * body->capacity()));
        body->append(piece);
        return nullptr;
    };

    std::optional<HTTPResponse> response
        = co_await NetworkAccess::send(session, std::move(request), limits, collect, std::move(cancellation));
    if (!response)
        throw URLError(URLError::badServerResponse);
    co_return Result { std::move(*body), std::move(*response) };
}

QCoro::Task<HTTPResponse> URLSessionHTTPClient::fetchInto(
    HTTPRequest request, std::shared_ptr<BodyReceiver> receiver, CancellationToken cancellation)
{
    const std::shared_ptr<NetworkAccess> session = m_session;
    const NetworkAccess::Limits limits = limitsOf(*session);
    const auto hand = [receiver](QByteArrayView piece) -> std::exception_ptr {
        try {
            receiver->receive(piece);
        } catch (...) {
            return std::current_exception();
        }
        return nullptr;
    };
    std::optional<HTTPResponse> response
        = co_await NetworkAccess::send(session, std::move(request), limits, hand, std::move(cancellation));
    if (!response)
        throw URLError(URLError::badServerResponse);
    co_return std::move(*response);
}
