#pragma once

#include "Core/Runtime/Json.h"
#include "Core/Runtime/Url.h"

#include <QMetaType>
#include <QString>

class QDebug;

// The three values that reach a portal account.
struct XtreamCredentials
{
    // The portal's base address.
    Url serverURL;
    QString username;
    QString password;

    // "XtreamCredentials(server: <host>, username: ***, password: ***)": the one text form, for
    // display and for logs alike, so that neither ever shows the user name or the password. The
    // host is written percent-encoded as the address has it, "?" when there is none.
    QString description() const;

    // {"serverURL": "<address text>", "username": "...", "password": "..."}, all required.
    void writeJson(Json::ObjectWriter &json) const;
    // Throws JsonError when a key is missing or its value is not text.
    static XtreamCredentials readJson(const Json::ObjectReader &json);

    friend bool operator==(const XtreamCredentials &, const XtreamCredentials &) = default;
};

size_t qHash(const XtreamCredentials &credentials, size_t seed = 0) noexcept;

// Writes description() only.
QDebug operator<<(QDebug debug, const XtreamCredentials &credentials);

Q_DECLARE_METATYPE(XtreamCredentials)
