#pragma once

#include "Core/Runtime/Url.h"

#include <QList>

// What a playlist's "#EXTM3U" line says: the guide addresses it names, in the order written.
struct M3UHeader
{
    QList<Url> epgURLs;

    friend bool operator==(const M3UHeader &, const M3UHeader &) = default;
};
