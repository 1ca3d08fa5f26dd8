#pragma once

#include "UI/Shared/RowList.h"

#include <QtQml/qqmlregistration.h>

// The shown entries of one area of the search results, in the order of the search model's list.
// The search model fills it; views read it only.
//
// The row id is a channel id, VODItem::id or SearchProgrammeResult::id; the title the channel
// name, item name or programme title; the subtitle the year and rating of an item or the
// channel's name of a programme; the image a logo or poster address.
class SearchResultList : public RowList
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The search model fills its result lists.")

public:
    enum Roles {
        // The group the entry is listed under (for a programme, its channel's group).
        GroupRole = ExtraRole,
        // Start and stop of a programme in seconds since 1970, shifted by the guide offset;
        // undefined for the other areas.
        StartRole,
        StopRole,
        // The channel of a channel or programme entry; empty for the library areas.
        ChannelIDRole,
    };
    Q_ENUM(Roles)

    explicit SearchResultList(QObject *parent = nullptr);
};
