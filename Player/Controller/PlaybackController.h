#pragma once

#include "Core/Runtime/CancellationToken.h"
#include "Core/Runtime/Clock.h"
#include "Core/Runtime/Url.h"
#include "Player/Contract/PlaybackEngine.h"
#include "Player/Contract/PlaybackRequest.h"
#include "Player/Controller/PlaybackControllerStatus.h"
#include "Player/Controller/PlaybackDiagnostics.h"
#include "Player/Controller/ReconnectPolicy.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <limits>
#include <memory>
#include <optional>

// Turns one engine into a self-healing player for the screens: debounces quick channel switches,
// follows the engine's events, treats a start or a buffering phase without playback as a stall,
// reconnects with growing waits, forgets the attempts once playback has run steadily, and gives
// up with the caller's message. Every decision goes to the playback log.
//
// Main thread only: the operations, the event loop and every timer. Timers are sleeps on the
// injected clock; cancelling one makes its sleep fail and the timer does nothing.
//
// Every start hands the engine a new generation; the controller takes only the events of the
// latest start and, from a play or a stop on, none of the earlier stream, so a late report of the
// previous channel can neither mark the new one as playing nor start a reconnect of it.
class PlaybackController : public QObject
{
    Q_OBJECT
    Q_PROPERTY(PlaybackControllerStatus status READ status NOTIFY statusChanged)

public:
    using Status = PlaybackControllerStatus;
    // Given the position to go on from (after a reconnect of media that reported one), gives
    // what to play, or throws.
    using Resolver = std::function<PlaybackRequest(std::optional<double> startPosition)>;
    using UrlSource = std::function<Url()>;
    using PositionCallback = std::function<void(double position, double duration)>;
    using FinishedCallback = std::function<void()>;

    // A play less than this many seconds after the previous one is a zap.
    static constexpr double kZapWindow = 1.5;

    // "Der Sender ist nicht erreichbar.": the give-up message of live streams.
    static QString unreachableMessage();
    // "Die Stream-Adresse konnte nicht ermittelt werden.": a resolver failed without a message
    // of its own.
    static QString unresolvedMessage();

    // Reads the engine's event stream from now on. zapDebounce: seconds a zap waits before it
    // starts; 0 starts every play at once.
    PlaybackController(std::shared_ptr<PlaybackEngine> engine, ReconnectPolicy policy, std::shared_ptr<Clock> clock,
        double zapDebounce, std::shared_ptr<PlaybackDiagnostics> diagnostics = PlaybackDiagnostics::shared(),
        QObject *parent = nullptr);
    ~PlaybackController() override;

    Status status() const { return m_status; }

    // Plays what resolve gives; giveUpMessage is the status text once the reconnects are spent.
    // A resolver failure ends in failed at once, without reconnects: an AppError with a message
    // of its own shows that message (redacted), anything else unresolvedMessage().
    void play(QString giveUpMessage, Resolver resolve);
    // Live streams: always from the live edge, whatever position a reconnect offers; the give-up
    // message is unreachableMessage(). A failure of url is the resolver's failure.
    void playURL(UrlSource url);
    // Timers cancelled, engine stopped, idle. The attempt count, the last position and the time
    // of the last play are kept, and so are the callbacks.
    void stop();

    // Called from the event handling, on the main thread; set or cleared by the owner at any time.
    const PositionCallback &onProgress() const { return m_onProgress; }
    void setOnProgress(PositionCallback callback) { m_onProgress = std::move(callback); }
    const PositionCallback &onCheckpoint() const { return m_onCheckpoint; }
    void setOnCheckpoint(PositionCallback callback) { m_onCheckpoint = std::move(callback); }
    const FinishedCallback &onFinished() const { return m_onFinished; }
    void setOnFinished(FinishedCallback callback) { m_onFinished = std::move(callback); }

Q_SIGNALS:
    void statusChanged();

private:
    enum class Timer { reload, stall, stable };

    static QCoro::Task<> consumeEvents(QPointer<PlaybackController> self, std::shared_ptr<PlaybackEventStream> events);
    static QCoro::Task<> runTimer(QPointer<PlaybackController> self, std::shared_ptr<Clock> clock, double seconds,
        CancellationToken token, Timer timer);

    void setStatus(const Status &status);
    void startTimer(Timer timer, double seconds);
    void cancelTimer(Timer timer);
    void cancelTimers();
    void timerFired(Timer timer);
    void start();
    void armStallTimer();
    void armStableTimer();
    void reconnect();
    void handle(const PlaybackEvent &event);
    void log(const QString &event, const QString &detail = QString());

    std::optional<CancellationSource> &timerSlot(Timer timer);

    Status m_status;
    PositionCallback m_onProgress;
    PositionCallback m_onCheckpoint;
    FinishedCallback m_onFinished;
    const std::shared_ptr<PlaybackEngine> m_engine;
    const ReconnectPolicy m_policy;
    const std::shared_ptr<Clock> m_clock;
    const double m_zapDebounce;
    const std::shared_ptr<PlaybackDiagnostics> m_diagnostics;
    double m_lastStart = -std::numeric_limits<double>::infinity();
    Resolver m_resolveRequest;
    QString m_giveUpMessage;
    double m_lastPosition = 0;
    int m_attempt = 0;
    bool m_waitingToReload = false;
    // The zap wait and the reconnect wait share one slot.
    std::optional<CancellationSource> m_reloadTimer;
    std::optional<CancellationSource> m_stallTimer;
    std::optional<CancellationSource> m_stableTimer;
    quint64 m_generation = 0;
    // Events of other generations are late reports of an earlier request.
    quint64 m_acceptedGeneration = 0;
};
