#pragma once

#include "Network/Http/HTTPClient.h"
#include "Network/Http/URLError.h"

// A transport of a computer without a network: every request fails at once as the system's
// would, so that models that look something up by themselves (account state, guide) never reach
// the network in tests and gallery shots.
class OfflineHTTPClient : public HTTPClient
{
public:
    QCoro::Task<Result> fetchData(HTTPRequest, CancellationToken) override
    {
        throw URLError(URLError::notConnectedToInternet);
        co_return Result();
    }
};
