#pragma once

#include "Core/Records/MovieDetail.h"
#include "Core/Records/PlaybackTarget.h"
#include "Core/Records/VODItem.h"
#include "Core/Records/WatchProgress.h"
#include "UI/Library/VODCatalogModel.h"
#include "UI/Library/VODPlayerControl.h"
#include "UI/Shared/LoadPhase.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <memory>
#include <optional>

// The film page of one movie: its detail from the source, its watch progress, and play and
// watched requests, which go to the movie player. Made for the page and dropped with it. Main
// thread only; nothing here throws.
class MovieDetailModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The page that opens a movie makes its model.")
    Q_PROPERTY(LoadPhase::Case phase READ phaseCase NOTIFY phaseChanged)
    Q_PROPERTY(QString phaseMessage READ phaseMessage NOTIFY phaseChanged)
    Q_PROPERTY(bool isWatched READ isWatched NOTIFY progressChanged)
    // Negative when there is nothing to resume.
    Q_PROPERTY(double resumePosition READ resumePositionValue NOTIFY progressChanged)

public:
    using Phase = LoadPhase;

    // Progress at or below this position, in seconds, is nothing to resume.
    static constexpr double minimumResumePosition = 10;

    MovieDetailModel(
        VODItem item, VODCatalogModel *catalog, std::shared_ptr<VODPlayerControl> player, QObject *parent = nullptr);
    ~MovieDetailModel() override;

    const VODItem &item() const { return m_item; }
    const LoadPhase &phase() const { return m_phase; }
    LoadPhase::Case phaseCase() const { return m_phase.phaseCase(); }
    QString phaseMessage() const { return m_phase.message(); }
    const std::optional<MovieDetail> &detail() const { return m_detail; }
    const std::optional<WatchProgress> &progress() const { return m_progress; }

    // Computed at every use, so that a play after the detail has loaded takes its container.
    PlaybackTarget target() const;
    bool isWatched() const;
    std::optional<double> resumePosition() const;
    double resumePositionValue() const { return resumePosition().value_or(-1); }

    // Fetches the detail, then reads the progress, also after a failure.
    QCoro::Task<> load();
    QCoro::Task<> loadProgress();
    QCoro::Task<> play();
    QCoro::Task<> toggleWatched();

Q_SIGNALS:
    void phaseChanged();
    void detailChanged();
    void progressChanged();

private:
    void setPhase(const LoadPhase &phase);
    void setDetail(const std::optional<MovieDetail> &detail);
    void setProgress(const std::optional<WatchProgress> &progress);

    const VODItem m_item;
    const QPointer<VODCatalogModel> m_catalog;
    const std::shared_ptr<VODPlayerControl> m_player;

    LoadPhase m_phase;
    std::optional<MovieDetail> m_detail;
    std::optional<WatchProgress> m_progress;
};
