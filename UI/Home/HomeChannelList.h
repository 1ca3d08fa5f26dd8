#pragma once

#include "Core/Records/Channel.h"
#include "Core/Records/NowNext.h"
#include "Core/Runtime/Instant.h"
#include "UI/Shared/RowList.h"

#include <QList>
#include <QTimeZone>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <optional>

// A row of live channels on the home page with what the guide knows of them: rowID the channel's
// id, title its shown name (the user's own), subtitle its group, image its logo, then number (0
// for none), hasProgramme, programmeTitle, programmeStart and programmeStop (seconds since 1970),
// hasNext, nextTitle and nextTime (the following programme's start as a clock time).
class HomeChannelList : public RowList
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The home page fills its channel rows.")
    // The channels' ids in the row's order, for reordering by drag.
    Q_PROPERTY(QStringList ids READ ids NOTIFY idsChanged)

public:
    struct Entry
    {
        Channel channel;
        QString displayName;
        std::optional<NowNext> nowNext;
    };

    static Row row(const Entry &entry, const QTimeZone &zone);

    explicit HomeChannelList(QObject *parent = nullptr);

    const QList<Channel> &channels() const { return m_channels; }
    void setEntries(const QList<Entry> &entries, const QTimeZone &zone);
    QStringList ids() const;

Q_SIGNALS:
    void idsChanged();

private:
    QList<Channel> m_channels;
};
