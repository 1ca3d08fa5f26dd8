#pragma once

#include "Network/Http/HTTPClient.h"

#include <memory>

class NetworkAccess;

// The HTTP client of the portal client, over the network layer's sessions. Clients made with the
// usual 20-second time-out share one session (one connection pool per thread, so connections
// to a portal are reused across requests and clients); any other time-out, not-a-number
// included, gets a session of its own. The time-out is the idle time allowed while waiting for
// data; there is no limit on the whole transfer. A copy shares its original's session.
class URLSessionHTTPClient : public HTTPClient
{
public:
    explicit URLSessionHTTPClient(double timeout);

    const std::shared_ptr<NetworkAccess> &session() const { return m_session; }

    // Holds the whole body in memory; one larger than NetworkAccess::kMaxBodyBytes once unpacked
    // fails with URLError::dataLengthExceedsMaximum. The session is kept for the call, so the client may be
    // dropped while a request is under way.
    QCoro::Task<Result> fetchData(HTTPRequest request, CancellationToken cancellation = {}) override;
    // Hands each piece on as the transport delivers it (unpacked).
    QCoro::Task<HTTPResponse> fetchInto(
        HTTPRequest request, std::shared_ptr<BodyReceiver> receiver, CancellationToken cancellation = {}) override;

private:
    std::shared_ptr<NetworkAccess> m_session;
};
