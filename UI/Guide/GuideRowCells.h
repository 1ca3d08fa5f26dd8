#pragma once

#include "UI/Guide/GuideViewModel.h"
#include "UI/Organization/ConnectionSet.h"
#include "UI/Shared/RowList.h"

#include <QPointer>
#include <QQmlParserStatus>
#include <QString>
#include <QtQml/qqmlregistration.h>

// The programme cells of one row of the guide grid, made by the row while it lives. A row is
// known by its place, not by its programme: when the window moves, the row's cells take the new
// window's programmes as changed values, so the grid's items stay and are given new texts and
// places instead of being made again.
//
// Right after a move the window's new start is measured against the programmes of the old one
// until the new ones arrive, and most cells fall away for that moment. Cells that fall away then
// stay, empty and hidden, for the arriving programmes to take; only a new set of programmes
// drops the cells it does not need.
//
// Rows have the id of their place and the title of the programme, with the roles cellX,
// cellWidth, start (seconds since 1970, display time), airs, canCatchUp and shown (false for a
// cell kept empty).
class GuideRowCells : public RowList, public QQmlParserStatus
{
    Q_OBJECT
    QML_ELEMENT
    Q_INTERFACES(QQmlParserStatus)
    Q_PROPERTY(GuideViewModel *guide READ guide WRITE setGuide NOTIFY guideChanged)
    Q_PROPERTY(QString channelID READ channelID WRITE setChannelID NOTIFY channelIDChanged)
    Q_PROPERTY(double timelineWidth READ timelineWidth WRITE setTimelineWidth NOTIFY timelineWidthChanged)
    // Seconds since 1970: the moment the airing outline and the catch-up badge are judged at.
    Q_PROPERTY(double now READ now WRITE setNow NOTIFY nowChanged)

public:
    explicit GuideRowCells(QObject *parent = nullptr);
    ~GuideRowCells() override;

    GuideViewModel *guide() const { return m_guide; }
    void setGuide(GuideViewModel *guide);
    const QString &channelID() const { return m_channelID; }
    void setChannelID(const QString &channelID);
    double timelineWidth() const { return m_timelineWidth; }
    void setTimelineWidth(double width);
    double now() const { return m_now; }
    void setNow(double now);

    void classBegin() override;
    void componentComplete() override;

Q_SIGNALS:
    void guideChanged();
    void channelIDChanged();
    void timelineWidthChanged();
    void nowChanged();

private:
    enum class Surplus { Keep, Drop };

    void refresh(Surplus surplus);
    void refreshKeeping() { refresh(Surplus::Keep); }
    void refreshDropping() { refresh(Surplus::Drop); }

    QPointer<GuideViewModel> m_guide;
    QString m_channelID;
    double m_timelineWidth = 0;
    double m_now = 0;
    // While QML sets the properties one by one, the cells wait for the last.
    bool m_isBuilding = false;
    ConnectionSet m_connections;
};
