#pragma once

#include "Core/Records/Episode.h"
#include "UI/Shared/RowList.h"

#include <QtQml/qqmlregistration.h>

// The episodes of the chosen season on the series page, with their watch state. The series model
// fills it; views read it only. The row id is the episode's id as text, the image its own
// picture; the subtitle stays empty, as the page shows the plot on its own line.
class EpisodeList : public RowList
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The series model fills its episode list.")

public:
    enum Roles {
        EpisodeNumberRole = ExtraRole,
        // Empty when the source names none.
        PlotRole,
        // Seconds; undefined when the source names none.
        DurationRole,
        // The running time as the page shows it; empty without a duration above 0.
        RunningTimeRole,
    };
    Q_ENUM(Roles)

    static Row episodeRow(const Episode &episode, bool watched, double fraction);

    explicit EpisodeList(QObject *parent = nullptr);
};
