#pragma once

#include "Core/Records/TileSize.h"

#include <QObject>
#include <QSize>
#include <QtQml/qqmlregistration.h>

// The user's look of the channel tiles, as the settings hold it: whether names show under the
// artwork, and the tiles' size. A page makes one from the settings and hands it to every tile,
// row and grid it draws; without settings it is names shown, regular size. `size` takes a
// TileSize value as views name it (TileSize.Large); a value outside the enumeration counts as
// regular.
class ChannelTileStyle : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool showsNames READ showsNames WRITE setShowsNames NOTIFY changed)
    Q_PROPERTY(int size READ size WRITE setSize NOTIFY changed)
    Q_PROPERTY(int artworkWidth READ artworkWidth NOTIFY changed)
    Q_PROPERTY(int artworkHeight READ artworkHeight NOTIFY changed)

public:
    explicit ChannelTileStyle(QObject *parent = nullptr);

    bool showsNames() const { return m_showsNames; }
    void setShowsNames(bool showsNames);
    int size() const { return int(m_size.value()); }
    void setSize(int size);

    int artworkWidth() const { return artworkSize(m_size).width(); }
    int artworkHeight() const { return artworkSize(m_size).height(); }

    // 176 by 99 times the size's scale, each rounded to the nearest whole point, halves away
    // from zero.
    static QSize artworkSize(TileSize size);

Q_SIGNALS:
    void changed();

private:
    bool m_showsNames = true;
    TileSize m_size = TileSize::regular;
};
