#pragma once

#include "Core/Records/MovieDetail.h"
#include "Core/Records/PlaybackTarget.h"
#include "Core/Records/VODItem.h"
#include "Core/Records/WatchProgress.h"
#include "UI/Library/VODCatalogModel.h"
#include "UI/Library/VODPlayerControl.h"
#include "UI/Shared/LoadPhase.h"
#include "UI/Shared/ScreenModel.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

#include <memory>
#include <optional>

// The film page of one movie: its detail from the source, its watch progress, and play and
// watched requests, which go to the movie player. Made for the page and dropped with it. Main
// thread only; nothing here throws.
class MovieDetailModel : public ScreenModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The page that opens a movie makes its model.")
    Q_PROPERTY(LoadPhase::Case phase READ phaseCase NOTIFY phaseChanged)
    Q_PROPERTY(QString phaseMessage READ phaseMessage NOTIFY phaseChanged)
    Q_PROPERTY(QString title READ title CONSTANT)
    // Empty without a poster.
    Q_PROPERTY(QString posterURL READ posterURL CONSTANT)
    // Undefined where the source names nothing; the detail's values take over once loaded.
    Q_PROPERTY(QVariant year READ year NOTIFY detailChanged)
    Q_PROPERTY(QVariant rating READ rating NOTIFY detailChanged)
    Q_PROPERTY(QVariant durationSeconds READ durationSeconds NOTIFY detailChanged)
    Q_PROPERTY(QVariant genre READ genre NOTIFY detailChanged)
    Q_PROPERTY(QVariant plot READ plot NOTIFY detailChanged)
    Q_PROPERTY(QVariant cast READ cast NOTIFY detailChanged)
    Q_PROPERTY(QVariant director READ director NOTIFY detailChanged)
    // WatchProgress::fraction; 0 without progress.
    Q_PROPERTY(double fraction READ fraction NOTIFY progressChanged)
    Q_PROPERTY(bool isWatched READ isWatched NOTIFY progressChanged)
    // Negative when there is nothing to resume.
    Q_PROPERTY(double resumePosition READ resumePositionValue NOTIFY progressChanged)
    // Year, running time, rating and genre as the page shows them; empty when none is known.
    Q_PROPERTY(QString factLine READ factLine NOTIFY detailChanged)
    // "Abspielen", or "Fortsetzen ab " with the position to resume.
    Q_PROPERTY(QString playTitle READ playTitle NOTIFY progressChanged)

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
    QString title() const { return m_item.name; }
    QString posterURL() const;
    QVariant year() const;
    QVariant rating() const;
    QVariant durationSeconds() const;
    QVariant genre() const;
    QVariant plot() const;
    QVariant cast() const;
    QVariant director() const;
    double fraction() const { return m_progress ? m_progress->fraction() : 0; }

    // Computed at every use, so that a play after the detail has loaded takes its container.
    PlaybackTarget target() const;
    bool isWatched() const;
    std::optional<double> resumePosition() const;
    double resumePositionValue() const { return resumePosition().value_or(-1); }
    QString factLine() const;
    QString playTitle() const;

    // Fetches the detail, then reads the progress, also after a failure.
    QCoro::Task<> load();
    QCoro::Task<> loadProgress();
    QCoro::Task<> play();
    QCoro::Task<> toggleWatched();
    Q_INVOKABLE void startLoad();
    Q_INVOKABLE void startLoadProgress();
    Q_INVOKABLE void startPlay();
    Q_INVOKABLE void startToggleWatched();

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
