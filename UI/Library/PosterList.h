#pragma once

#include "Core/Records/VODItem.h"
#include "Core/Records/WatchProgress.h"
#include "UI/Shared/RowList.h"

#include <QList>
#include <QtQml/qqmlregistration.h>

// A row of poster cards: library items, or titles to continue with their progress. Its model
// fills it; views read it only. The row id is VODItem::id or the progress target's key; the
// subtitle is the fact line of an item or the subtitle of an episode.
class PosterList : public RowList
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("A screen model fills its poster rows.")

public:
    static Row itemRow(const VODItem &item);
    static Row progressRow(const WatchProgress &progress);

    explicit PosterList(QObject *parent = nullptr);

    void setItems(const QList<VODItem> &items);
    void setProgress(const QList<WatchProgress> &progress);
};
