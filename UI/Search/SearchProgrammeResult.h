#pragma once

#include "Core/Records/Channel.h"
#include "Core/Records/EPGProgramme.h"

#include <QString>

// A programme found by the search with the channel that carries it. The programme's times are
// already moved by the user's guide offset, so they are the times the screen shows.
struct SearchProgrammeResult
{
    EPGProgramme programme;
    Channel channel;

    // The channel's id, "@" and the start in seconds since 1970 as the shortest decimal text that
    // reads back to the same number, whole numbers with ".0". A channel has one programme per
    // start, so the id tells rows apart.
    QString id() const;

    friend bool operator==(const SearchProgrammeResult &, const SearchProgrammeResult &) = default;
};

size_t qHash(const SearchProgrammeResult &result, size_t seed = 0) noexcept;
