#pragma once

#include "Core/Runtime/Json.h"
#include "Core/Runtime/Url.h"

#include <QMetaType>

#include <optional>
#include <variant>

// How a channel's stream is reached: a stream number on a portal, whose playable address is
// built from the profile's credentials, or a complete stream address as a playlist lists it.
class ChannelSource
{
public:
    // The numbers are the case numbers fed into the hash.
    enum class Case { xtream = 0, url = 1 };

    // The empty address; present so that containers and QVariant can hold the value.
    ChannelSource() = default;

    static ChannelSource xtream(qint64 streamID);
    static ChannelSource url(Url address);

    Case kind() const { return Case(m_value.index()); }
    // Present for the xtream case only.
    std::optional<qint64> streamID() const;
    // Present for the url case only.
    std::optional<Url> address() const;

    // {"xtream": {"streamID": n}} or {"url": {"_0": "<address text>"}}.
    void writeJson(Json::ObjectWriter &json) const;
    // Throws JsonError: typeMismatch "Invalid number of keys found, expected one." for an object
    // without a known case key or with more than one; the reader's error for a bad payload.
    static ChannelSource readJson(const Json::ObjectReader &json);

    friend bool operator==(const ChannelSource &, const ChannelSource &) = default;

private:
    struct XtreamStream
    {
        qint64 streamID = 0;

        friend bool operator==(const XtreamStream &, const XtreamStream &) = default;
    };

    explicit ChannelSource(std::variant<XtreamStream, ::Url> value)
        : m_value(std::move(value))
    { }

    // A default value is the url case with the empty address.
    std::variant<XtreamStream, ::Url> m_value { std::in_place_index<1> };
};

size_t qHash(const ChannelSource &source, size_t seed = 0) noexcept;

Q_DECLARE_METATYPE(ChannelSource)
