#pragma once

#include "Core/Runtime/Url.h"

#include <QString>
#include <QStringView>

#include <optional>

// Links of the program's own scheme that start playback of one continue-watching entry:
// zuvotv://play?item=<percent-encoded id>. Scheme and host compare exactly as written, which is
// why they are read from Url and never from QUrl (QUrl lower-cases both).
class DeepLink
{
public:
    static constexpr QStringView scheme = u"zuvotv";

    static Url url(const QString &itemID);
    // The first "item" query value, decoded; nothing when the scheme or host differ, when there
    // is no such item, or when the first one has no or an empty value.
    static std::optional<QString> itemID(const Url &url);
};
