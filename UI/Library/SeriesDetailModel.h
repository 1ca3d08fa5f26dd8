#pragma once

#include "Core/Records/Episode.h"
#include "Core/Records/PlaybackTarget.h"
#include "Core/Records/Season.h"
#include "Core/Records/SeriesDetail.h"
#include "Core/Records/VODItem.h"
#include "Core/Records/WatchProgress.h"
#include "UI/Library/EpisodeList.h"
#include "UI/Library/VODCatalogModel.h"
#include "UI/Library/VODPlayerControl.h"
#include "UI/Shared/LoadPhase.h"
#include "UI/Shared/ScreenModel.h"

#include <QCoro/QCoroTask>
#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariant>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <memory>
#include <optional>

// The series page of one series: its seasons and episodes from the source (fetched afresh at
// every load), the chosen season, the watch progress of its episodes, and play and watched
// requests, which go to the movie player. Made for the page and dropped with it. Main thread
// only; nothing here throws.
class SeriesDetailModel : public ScreenModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The page that opens a series makes its model.")
    Q_PROPERTY(LoadPhase::Case phase READ phaseCase NOTIFY phaseChanged)
    Q_PROPERTY(QString phaseMessage READ phaseMessage NOTIFY phaseChanged)
    Q_PROPERTY(QString title READ title CONSTANT)
    // Empty without a poster.
    Q_PROPERTY(QString posterURL READ posterURL CONSTANT)
    // Undefined where the source names nothing; the detail's values take over once loaded.
    Q_PROPERTY(QVariant year READ year NOTIFY detailChanged)
    Q_PROPERTY(QVariant rating READ rating NOTIFY detailChanged)
    Q_PROPERTY(QVariant genre READ genre NOTIFY detailChanged)
    Q_PROPERTY(QVariant plot READ plot NOTIFY detailChanged)
    Q_PROPERTY(QVariant cast READ cast NOTIFY detailChanged)
    // Year, rating and genre as the page shows them; empty when none is known.
    Q_PROPERTY(QString factLine READ factLine NOTIFY detailChanged)
    // Whether the loaded detail lists any season.
    Q_PROPERTY(bool hasSeasons READ hasSeasons NOTIFY detailChanged)
    // The season numbers as the source lists them.
    Q_PROPERTY(QVariantList seasonNumbers READ seasonNumbers NOTIFY detailChanged)
    // "Staffel " and the chosen season's number; empty while none is chosen.
    Q_PROPERTY(QString selectedSeasonTitle READ selectedSeasonTitle NOTIFY selectedSeasonChanged)
    // -1 while none is chosen.
    Q_PROPERTY(qint64 selectedSeason READ selectedSeasonValue WRITE setSelectedSeasonValue NOTIFY selectedSeasonChanged)
    Q_PROPERTY(EpisodeList *episodeList READ episodeList CONSTANT)

public:
    using Phase = LoadPhase;

    SeriesDetailModel(
        VODItem item, VODCatalogModel *catalog, std::shared_ptr<VODPlayerControl> player, QObject *parent = nullptr);
    ~SeriesDetailModel() override;

    const VODItem &item() const { return m_item; }
    const LoadPhase &phase() const { return m_phase; }
    LoadPhase::Case phaseCase() const { return m_phase.phaseCase(); }
    QString phaseMessage() const { return m_phase.message(); }
    const std::optional<SeriesDetail> &detail() const { return m_detail; }
    QString title() const { return m_item.name; }
    QString posterURL() const;
    QVariant year() const;
    QVariant rating() const;
    QVariant genre() const;
    QVariant plot() const;
    QVariant cast() const;
    QString factLine() const;
    bool hasSeasons() const { return !seasons().isEmpty(); }
    const std::optional<qint64> &selectedSeason() const { return m_selectedSeason; }
    void setSelectedSeason(const std::optional<qint64> &season);
    qint64 selectedSeasonValue() const { return m_selectedSeason.value_or(-1); }
    void setSelectedSeasonValue(qint64 season);
    QString selectedSeasonTitle() const;
    // What the season picker writes.
    Q_INVOKABLE void selectSeason(int season) { setSelectedSeasonValue(season); }
    // "Staffel " and the number, as the picker names a season.
    Q_INVOKABLE static QString seasonTitle(int season);
    // By PlaybackTarget::key of the episodes.
    const QHash<QString, WatchProgress> &progress() const { return m_progress; }

    // As the source lists them; empty without detail.
    QList<Season> seasons() const;
    QVariantList seasonNumbers() const;
    // Of the first listed season with the chosen number; empty when none matches.
    QList<Episode> episodes() const;
    // Of any listed season, by the id that the episode list shows.
    std::optional<Episode> episode(const QString &episodeID) const;
    EpisodeList *episodeList() const { return m_episodeList; }

    PlaybackTarget target(const Episode &episode) const;
    bool isWatched(const Episode &episode) const;
    double fraction(const Episode &episode) const;

    // Fetches the detail, then reads the progress, also after a failure. A chosen season that
    // the new detail no longer lists falls back to the first listed one.
    QCoro::Task<> load();
    QCoro::Task<> loadProgress();
    QCoro::Task<> playEpisode(Episode episode);
    QCoro::Task<> toggleWatched(Episode episode);
    Q_INVOKABLE void startLoad();
    Q_INVOKABLE void startLoadProgress();
    // An id that the detail no longer lists shows the general failure.
    Q_INVOKABLE void startPlayEpisode(const QString &episodeID);
    Q_INVOKABLE void startToggleWatched(const QString &episodeID);

Q_SIGNALS:
    void phaseChanged();
    void detailChanged();
    void selectedSeasonChanged();
    void progressChanged();

private:
    void setPhase(const LoadPhase &phase);
    void setDetail(const std::optional<SeriesDetail> &detail);
    void setProgress(const QHash<QString, WatchProgress> &progress);
    void updateEpisodeList();

    const VODItem m_item;
    const QPointer<VODCatalogModel> m_catalog;
    const std::shared_ptr<VODPlayerControl> m_player;

    LoadPhase m_phase;
    std::optional<SeriesDetail> m_detail;
    std::optional<qint64> m_selectedSeason;
    QHash<QString, WatchProgress> m_progress;
    EpisodeList *m_episodeList;
};
