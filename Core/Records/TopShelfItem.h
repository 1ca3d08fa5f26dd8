#pragma once

#include "Core/Runtime/Json.h"
#include "Core/Runtime/Url.h"

#include <QString>

#include <optional>

// One entry of the continue-watching shelf that an outside shelf extension shows. The extension
// reads the file, so the JSON keys and value forms are fixed.
struct TopShelfItem
{
    // The identity of the entry's watch progress.
    QString id;
    QString title;
    std::optional<QString> subtitle;
    std::optional<Url> imageURL;
    // Watched share, 0 … 1.
    double progress = 0;
    // Opens the program and plays this entry: DeepLink::url(id).
    Url deepLink;

    // id, title, progress and deepLink are required; subtitle and imageURL are left out when absent.
    static TopShelfItem readJson(const Json::ObjectReader &json);
    void writeJson(Json::ObjectWriter &json) const;

    friend bool operator==(const TopShelfItem &, const TopShelfItem &) = default;
};
