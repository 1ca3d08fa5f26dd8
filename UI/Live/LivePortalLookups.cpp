/*
 * Wraps two questions to the portal as callables that keep the shared transport and build a client
 * for each call. lookUpTimeZone() lets a failed sign-in throw, so its caller can tell that from a
 * portal without a zone, while readAccount() turns a failure into an empty result.
 */
#include "UI/Live/LivePortalLookups.h"

#include "Network/Xtream/XtreamClient.h"

LiveTVViewModel::TimeZoneLookup LivePortalLookups::serverTimeZone(std::shared_ptr<HTTPClient> http)
{
    // The captured transport is copied into each call, so the callable can be used again.
    return [http = std::move(http)](
               XtreamCredentials credentials) { return lookUpTimeZone(std::move(credentials), http); };
}

LiveTVViewModel::AccountLookup LivePortalLookups::accountInfo(std::shared_ptr<HTTPClient> http)
{
    return
        [http = std::move(http)](XtreamCredentials credentials) { return readAccount(std::move(credentials), http); };
}

QCoro::Task<std::optional<QTimeZone>> LivePortalLookups::lookUpTimeZone(
    XtreamCredentials credentials, std::shared_ptr<HTTPClient> http)
{
    // The client lives in the coroutine's frame and so lasts across the wait.
    const XtreamClient client(std::move(credentials), std::move(http));
    const XtreamAccountInfo info = co_await client.authenticate();
    if (!info.serverTimeZone)
        co_return std::nullopt;
    const QByteArray name = info.serverTimeZone->toUtf8();
    // An empty name would give the default zone, which is no answer of the portal's.
    if (name.isEmpty() || !QTimeZone::isTimeZoneIdAvailable(name))
        co_return std::nullopt;
    const QTimeZone zone(name);
    if (!zone.isValid())
        co_return std::nullopt;
    co_return zone;
}

QCoro::Task<std::optional<XtreamAccountInfo>> LivePortalLookups::readAccount(
    XtreamCredentials credentials, std::shared_ptr<HTTPClient> http)
{
    const XtreamClient client(std::move(credentials), std::move(http));
    try {
        co_return co_await client.readAccount();
    } catch (...) {
        co_return std::nullopt;
    }
}
