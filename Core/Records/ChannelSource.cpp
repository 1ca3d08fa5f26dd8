/*
 * Builds, reads, writes and hashes a value that is either a stream number or a complete address,
 * held in one variant. The factories choose the alternative and the accessors each answer for one
 * of them. The JSON pair turns the active alternative into an object with a single case key and
 * back, sharing the key constants so that written text can be read again.
 */
#include "Core/Records/ChannelSource.h"

#include "Core/Runtime/RecordHasher.h"

namespace {

const QString kXtreamCase = QStringLiteral("xtream");
const QString kUrlCase = QStringLiteral("url");
const QString kStreamIDKey = QStringLiteral("streamID");

}

ChannelSource ChannelSource::xtream(qint64 streamID)
{
    return ChannelSource(XtreamStream { streamID });
}

ChannelSource ChannelSource::url(Url address)
{
    return ChannelSource(std::move(address));
}

std::optional<qint64> ChannelSource::streamID() const
{
    if (const auto *stream = std::get_if<XtreamStream>(&m_value))
        return stream->streamID;
    return std::nullopt;
}

std::optional<Url> ChannelSource::address() const
{
    if (const auto *address = std::get_if<Url>(&m_value))
        return *address;
    return std::nullopt;
}

void ChannelSource::writeJson(Json::ObjectWriter &json) const
{
    if (const auto *stream = std::get_if<XtreamStream>(&m_value)) {
        json.setCase(
            kXtreamCase, [&](Json::ObjectWriter &payload) { payload.setInteger(kStreamIDKey, stream->streamID); });
        return;
    }
    // The early return above leaves only the address; std::get would throw on the other
    // alternative.
    const Url &address = std::get<Url>(m_value);
    json.setCase(
        kUrlCase, [&](Json::ObjectWriter &payload) { payload.setString(Json::unlabelledKey(), address.text()); });
}

ChannelSource ChannelSource::readJson(const Json::ObjectReader &json)
{
    const Json::EnumCase found = json.singleCase({ kXtreamCase, kUrlCase });
    // The index follows the order of the keys given to singleCase, so swapping them would read the
    // payload as the wrong case.
    if (found.index == 0)
        return xtream(found.payload.requiredInteger(kStreamIDKey));
    return url(found.payload.requiredParsed(Json::unlabelledKey(), &Url::parse, QStringLiteral("Invalid URL string.")));
}

size_t qHash(const ChannelSource &source, size_t seed) noexcept
{
    RecordHasher hasher(seed);
    // The case number goes in first: stream 7 adds 0 and then 7, while an address adds 1 and then
    // its value.
    hasher.add(int(source.kind()));
    if (const auto streamID = source.streamID())
        hasher.add(*streamID);
    else
        hasher.add(*source.address());
    return hasher.result();
}
