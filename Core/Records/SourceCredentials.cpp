/*
 * Holds the sign-in data of one source as either Xtream credentials or a playlist address, and
 * converts it to JSON, to a log text and to a hash. The factories choose the alternative, and the
 * accessors give a value only for the one that is held. The JSON carries the data needed to sign
 * in again, while description() gives a shortened form for logs.
 */
#include "Core/Records/SourceCredentials.h"

#include "Core/Runtime/RecordHasher.h"

#include <QDebug>

namespace {

// These names tag the alternative in stored JSON; writer and reader share them, and data saved
// earlier depends on them.
const QString kXtreamCase = QStringLiteral("xtream");
const QString kM3uURLCase = QStringLiteral("m3uURL");

}

SourceCredentials SourceCredentials::xtream(XtreamCredentials credentials)
{
    return SourceCredentials(std::move(credentials));
}

SourceCredentials SourceCredentials::m3uURL(Url address)
{
    return SourceCredentials(std::move(address));
}

// Returns a copy, or none when a playlist address is held.
std::optional<XtreamCredentials> SourceCredentials::xtreamCredentials() const
{
    if (const auto *credentials = std::get_if<XtreamCredentials>(&m_value))
        return *credentials;
    return std::nullopt;
}

std::optional<Url> SourceCredentials::playlistURL() const
{
    if (const auto *address = std::get_if<Url>(&m_value))
        return *address;
    return std::nullopt;
}

QString SourceCredentials::description() const
{
    if (const auto *credentials = std::get_if<XtreamCredentials>(&m_value))
        return QStringLiteral("SourceCredentials.xtream(") + credentials->description() + u')';
    // A playlist address may carry the account in its user info, path or query: only the host,
    // or the name of a local file, is safe to show.
    const Url &address = std::get<Url>(m_value);
    if (address.isLocalFile())
        return QStringLiteral("SourceCredentials.m3uURL(file: ") + address.lastPathComponent() + u')';
    const std::optional<QString> host = address.host();
    // A missing host and an empty one both show as "?", so the text never falls back to the full
    // address.
    const QString server = host && !host->isEmpty() ? *host : QStringLiteral("?");
    return QStringLiteral("SourceCredentials.m3uURL(server: ") + server + u')';
}

void SourceCredentials::writeJson(Json::ObjectWriter &json) const
{
    // The outer key names the case, and its object holds the payload under the unlabelled key: a
    // nested object for Xtream, a plain text for a playlist.
    if (const auto *credentials = std::get_if<XtreamCredentials>(&m_value)) {
        json.setCase(kXtreamCase, [&](Json::ObjectWriter &payload) {
            payload.setNested(
                Json::unlabelledKey(), [&](Json::ObjectWriter &nested) { credentials->writeJson(nested); });
        });
        return;
    }
    // std::get throws when the variant holds another type, so a third alternative would need its
    // own branch here and in description(). It would need one in qHash as well, which dereferences
    // the playlist address without a test.
    const Url &address = std::get<Url>(m_value);
    json.setCase(
        kM3uURLCase, [&](Json::ObjectWriter &payload) { payload.setString(Json::unlabelledKey(), address.text()); });
}

QByteArray SourceCredentials::toJsonBytes() const
{
    // The bytes contain the complete playlist address, unlike description(), so they do not belong
    // in a log.
    Json::ObjectWriter writer;
    writeJson(writer);
    return Json::serialize(writer.object(), Json::Format::compact);
}

SourceCredentials SourceCredentials::readJson(const Json::ObjectReader &json)
{
    // The index follows the order of this list: 0 is Xtream, 1 the playlist address. Reordering
    // the names without changing the test below would read a payload as the wrong kind.
    const Json::EnumCase found = json.singleCase({ kXtreamCase, kM3uURLCase });
    if (found.index == 0)
        return xtream(XtreamCredentials::readJson(found.payload.requiredObject(Json::unlabelledKey())));
    return m3uURL(
        found.payload.requiredParsed(Json::unlabelledKey(), &Url::parse, QStringLiteral("Invalid URL string.")));
}

SourceCredentials SourceCredentials::fromJsonBytes(const QByteArray &bytes)
{
    // Errors from parsing the bytes and from reading the object both reach the caller.
    return readJson(Json::ObjectReader(Json::parseObject(bytes)));
}

size_t qHash(const SourceCredentials &credentials, size_t seed) noexcept
{
    RecordHasher hasher(seed);
    // The kind goes in ahead of the payload, so the two alternatives start from different input.
    hasher.add(int(credentials.kind()));
    if (const auto xtream = credentials.xtreamCredentials())
        hasher.add(xtream->serverURL).add(xtream->username).add(xtream->password);
    else
        hasher.add(*credentials.playlistURL());
    return hasher.result();
}

QDebug operator<<(QDebug debug, const SourceCredentials &credentials)
{
    // Restores the caller's quoting and spacing on leaving, so the settings below affect this one
    // output only.
    const QDebugStateSaver saver(debug);
    debug.noquote().nospace() << credentials.description();
    return debug;
}
