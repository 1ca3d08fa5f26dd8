#pragma once

#include "Core/Records/XtreamCredentials.h"
#include "Core/Runtime/Json.h"
#include "Core/Runtime/Url.h"

#include <QByteArray>
#include <QMetaType>
#include <QString>

#include <optional>
#include <variant>

class QDebug;

// How a profile reaches its source: a portal account, or the address of an M3U playlist (a
// remote address or a local file). The credential store keeps one per profile as JSON in the
// keychain.
class SourceCredentials
{
public:
    // The numbers are the case numbers fed into the hash.
    enum class Case { xtream = 0, m3uURL = 1 };

    // A playlist at the empty address; present so that containers and QVariant can hold it.
    SourceCredentials() = default;

    static SourceCredentials xtream(XtreamCredentials credentials);
    static SourceCredentials m3uURL(Url address);

    Case kind() const { return Case(m_value.index()); }
    // Present for the xtream case only.
    std::optional<XtreamCredentials> xtreamCredentials() const;
    // Present for the m3uURL case only.
    std::optional<Url> playlistURL() const;

    // A text for logs without any secret: the portal's host, or the playlist's host or file
    // name; never a user name, password, path or query.
    QString description() const;

    // {"xtream": {"_0": {...}}} or {"m3uURL": {"_0": "<address text>"}}: the keychain item data.
    void writeJson(Json::ObjectWriter &json) const;
    // Compact UTF-8 JSON of writeJson.
    QByteArray toJsonBytes() const;
    // Throws JsonError: typeMismatch "Invalid number of keys found, expected one." for an object
    // without a known case key or with more than one; the reader's error for a bad payload.
    static SourceCredentials readJson(const Json::ObjectReader &json);
    // Also throws JsonError (dataCorrupted) for bytes that are not one JSON object.
    static SourceCredentials fromJsonBytes(const QByteArray &bytes);

    friend bool operator==(const SourceCredentials &, const SourceCredentials &) = default;

private:
    explicit SourceCredentials(std::variant<XtreamCredentials, Url> value)
        : m_value(std::move(value))
    { }

    // A default value is the m3uURL case with the empty address.
    std::variant<XtreamCredentials, Url> m_value { std::in_place_index<1> };
};

size_t qHash(const SourceCredentials &credentials, size_t seed = 0) noexcept;

// Writes description() only.
QDebug operator<<(QDebug debug, const SourceCredentials &credentials);

Q_DECLARE_METATYPE(SourceCredentials)
