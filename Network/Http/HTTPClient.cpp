/*
 * Looks up header fields by linear search and builds a default fetchInto on top of fetchData.
 */
#include "Network/Http/HTTPClient.h"

std::optional<QByteArray> HTTPResponse::header(QByteArrayView name) const
{
    for (const auto &[fieldName, value] : headers) {
        if (fieldName.compare(name, Qt::CaseInsensitive) == 0)
            return value;
    }
    return std::nullopt;
}

QCoro::Task<HTTPResponse> HTTPClient::fetchInto(
    HTTPRequest request, std::shared_ptr<BodyReceiver> receiver, CancellationToken cancellation)
{
    Result result = co_await fetchData(std::move(request), std::move(cancellation));
    // Called exactly once, even for an empty body; if fetchData throws, receiver gets nothing.
    receiver->receive(result.body);
    co_return std::move(result.response);
}
