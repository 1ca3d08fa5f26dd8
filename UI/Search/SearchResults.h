#pragma once

#include "Core/Records/Channel.h"
#include "Core/Records/VODItem.h"
#include "UI/Search/SearchProgrammeResult.h"

#include <QList>

// What one search found, per area, each list in the order of its store.
struct SearchResults
{
    QList<Channel> channels;
    QList<VODItem> movies;
    QList<VODItem> series;
    QList<SearchProgrammeResult> programmes;

    bool isEmpty() const { return channels.isEmpty() && movies.isEmpty() && series.isEmpty() && programmes.isEmpty(); }

    friend bool operator==(const SearchResults &, const SearchResults &) = default;
};
