#pragma once

#include "Core/Runtime/Url.h"

#include <QSet>
#include <QString>
#include <QStringView>

#include <array>

// Stable identities of playlist content. A playlist names a channel only by its stream address,
// and that address often carries the account's credentials, a short-lived token or a signature
// that changes with every download. The normalized key keeps only what names the stream, so
// that favourites, hidden channels, own names and numbers survive a new download. Stored
// identifiers depend on every detail here: changing any rule changes them all.
class ContentIdentity
{
public:
    // The identity version the local caches were built with; caches below it are cleared.
    static constexpr int kVersion = 2;

    static constexpr QStringView kChannelIDPrefix = u"m3u-";
    // FNV-1a, 64 bits, reduced to the low 62 bits so that every hash is a non-negative qint64.
    static constexpr quint64 kHashOffsetBasis = 0xcbf29ce484222325ULL;
    static constexpr quint64 kHashPrime = 0x100000001b3ULL;
    static constexpr quint64 kHashMask = 0x3fffffffffffffffULL;
    static constexpr QStringView kIdentifierDigits = u"0123456789abcdefghijklmnopqrstuvwxyz";

    static constexpr std::array<QStringView, 3> kXtreamPathKinds = { u"live", u"movie", u"series" };
    // Query names whose values change between downloads or carry secrets; compared lower-cased.
    static constexpr std::array<QStringView, 17> kVolatileQueryNames
        = { u"password", u"pass", u"pwd", u"token", u"auth", u"key", u"sig", u"signature", u"expires", u"exp",
              u"session", u"sid", u"wmsauthsign", u"hdnts", u"hdnea", u"policy", u"key-pair-id" };

    // The sets behind the two lists, built once on first use.
    static const QSet<QString> &xtreamPathKinds();
    static const QSet<QString> &volatileQueryNames();

    // An Xtream stream address (kind/user/password/file) gives kind + "/" + stream id; any
    // other address gives its lower-cased decoded host, explicit port, path and the sorted query
    // without volatile items. The path is taken in its percent-encoded form (Url::encodedPath),
    // so a blank written raw and one written %20 give the same key, as they reach the same stream.
    static QString normalizedKey(const Url &url);
    // FNV-1a over the UTF-8 bytes of the text, masked to 62 bits. A lone surrogate counts as
    // U+FFFD, as the UTF-8 form of such a text would have it.
    static qint64 stableHash(QStringView text);
    static qint64 stableHash(const Url &url);
    // "m3u-" + the base-36 form of the address's stable hash.
    static QString channelID(const Url &url);
    // A stored identifier that is still a stream address (with scheme and host) becomes the
    // identifier that importing that address gives today; every other identifier is returned
    // unchanged, so the migration can be applied any number of times.
    static QString migrateChannelID(const QString &storedID);
};
