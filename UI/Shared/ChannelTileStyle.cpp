/*
 * Holds a tile's look, signalling only when a setter really changes a value, and works out the
 * artwork's size from the tile size's scale.
 */
#include "UI/Shared/ChannelTileStyle.h"

#include <cmath>

ChannelTileStyle::ChannelTileStyle(QObject *parent)
    : QObject(parent)
{ }

void ChannelTileStyle::setShowsNames(bool showsNames)
{
    if (m_showsNames == showsNames)
        return;
    m_showsNames = showsNames;
    Q_EMIT changed();
}

void ChannelTileStyle::setSize(int size)
{
    // A number that matches no case resets a large tile to regular.
    TileSize next = TileSize::regular;
    for (const TileSize candidate : TileSize::allCases()) {
        if (int(candidate.value()) == size)
            next = candidate;
    }
    if (next == m_size)
        return;
    m_size = next;
    Q_EMIT changed();
}

QSize ChannelTileStyle::artworkSize(TileSize size)
{
    return QSize(int(std::round(176 * size.scale())), int(std::round(99 * size.scale())));
}
