#pragma once

#include "Network/Http/HTTPClient.h"
#include "UI/Live/LiveTVViewModel.h"

#include <memory>

// The portal questions of the live model as the composition root hands them over: each call
// signs in with a fresh portal client over the given transport (the root gives it a 20-second
// request time-out).
class LivePortalLookups
{
public:
    LivePortalLookups() = delete;

    // The zone the portal names; none when it names none or no valid zone. A failed sign-in
    // fails the lookup, so that the model asks again at the next catch-up.
    static LiveTVViewModel::TimeZoneLookup serverTimeZone(std::shared_ptr<HTTPClient> http);
    // The account summary whatever its status; none on any failure, without a log line.
    static LiveTVViewModel::AccountLookup accountInfo(std::shared_ptr<HTTPClient> http);

    static QCoro::Task<std::optional<QTimeZone>> lookUpTimeZone(
        XtreamCredentials credentials, std::shared_ptr<HTTPClient> http);
    static QCoro::Task<std::optional<XtreamAccountInfo>> readAccount(
        XtreamCredentials credentials, std::shared_ptr<HTTPClient> http);
};
