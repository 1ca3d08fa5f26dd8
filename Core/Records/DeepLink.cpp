/*
 * Builds and reads the link that starts playback of one item. The id travels as the "item" query
 * value, and both directions use the same scheme and host constants, so a link built here is
 * recognised on the way back.
 */
#include "Core/Records/DeepLink.h"

namespace {

constexpr QStringView kPlayHost = u"play";

} // namespace

Url DeepLink::url(const QString &itemID)
{
    const Url::Components components {
        .scheme = scheme.toString(),
        .userInfo = std::nullopt,
        .host = kPlayHost.toString(),
        .port = std::nullopt,
        .path = QString(),
        .query = Url::queryText({ Url::QueryItem { QStringLiteral("item"), itemID } }),
        .fragment = std::nullopt,
    };
    // Without a result from the components, the bare scheme and host are used; itemID() finds
    // nothing in that link.
    if (const auto link = Url::fromComponents(components))
        return *link;
    return *Url::parse(QStringLiteral("%1://%2").arg(scheme, kPlayHost));
}

std::optional<QString> DeepLink::itemID(const Url &url)
{
    if (url.scheme() != scheme || url.host() != kPlayHost)
        return std::nullopt;
    for (const Url::QueryItem &item : url.queryItems()) {
        if (item.name != u"item")
            continue;
        // The first "item" entry decides: "item=&item=5" gives nothing, not 5.
        if (!item.value || item.value->isEmpty())
            return std::nullopt;
        return item.value;
    }
    return std::nullopt;
}
