#include "Player/Controller/PlaybackController.h"

#include "Core/Runtime/AppError.h"
#include "Core/Runtime/Redaction.h"
#include "Core/Runtime/SettlingScope.h"

#include <QRegularExpression>

#include <cmath>

namespace {

// What the log keeps of an engine's failure: its error number, never the message, which may
// quote the address. The search runs on the redacted text so that digits of a password cannot
// pass for an error number.
QString codeDetail(const QString &message)
{
    static const QRegularExpression number(QStringLiteral("-?\\d+"));
    const QRegularExpressionMatch match = number.match(Redaction::redact(message));
    return QStringLiteral("code=") + (match.hasMatch() ? match.captured() : QStringLiteral("?"));
}

QString unresolvedText(const std::exception_ptr &failure)
{
    try {
        std::rethrow_exception(failure);
    } catch (const AppError &error) {
        const QString message = error.userMessage();
        if (!message.isEmpty() && message != AppError::genericMessage())
            return Redaction::redact(message);
    } catch (...) { }
    return PlaybackController::unresolvedMessage();
}

} // namespace

QString PlaybackController::unreachableMessage()
{
    return QStringLiteral("Der Sender ist nicht erreichbar.");
}

QString PlaybackController::unresolvedMessage()
{
    return QStringLiteral("Die Stream-Adresse konnte nicht ermittelt werden.");
}

PlaybackController::PlaybackController(std::shared_ptr<PlaybackEngine> engine, ReconnectPolicy policy,
    std::shared_ptr<Clock> clock, double zapDebounce, std::shared_ptr<PlaybackDiagnostics> diagnostics, QObject *parent)
    : QObject(parent)
    , m_engine(std::move(engine))
    , m_policy(std::move(policy))
    , m_clock(std::move(clock))
    , m_zapDebounce(zapDebounce)
    , m_diagnostics(std::move(diagnostics))
    , m_giveUpMessage(unreachableMessage())
{
    consumeEvents(QPointer<PlaybackController>(this), m_engine->events());
}

// The timers' sleeps and the reading of the engine's events end here, not on a later turn of
// the event loop, which the end of the program does not give: nothing waits on for a controller
// that is gone. No event is handled any more; the engine may outlive the controller.
PlaybackController::~PlaybackController()
{
    SettlingScope settling;
    cancelTimers();
    m_engine->events()->close();
}

void PlaybackController::play(QString giveUpMessage, Resolver resolve)
{
    cancelTimers();
    m_resolveRequest = std::move(resolve);
    m_giveUpMessage = std::move(giveUpMessage);
    m_lastPosition = 0;
    m_attempt = 0;
    // From here on nothing the previous stream still reports gets through.
    m_acceptedGeneration = ++m_generation;
    setStatus(Status::buffering());
    const double now = m_clock->uptime();
    const double elapsed = now - m_lastStart;
    m_lastStart = now;
    const bool zapping = elapsed < kZapWindow;
    log(QStringLiteral("select"), zapping ? QStringLiteral("zapping") : QString());
    if (zapping && m_zapDebounce > 0) {
        // The engine keeps playing the previous stream meanwhile.
        m_waitingToReload = true;
        startTimer(Timer::reload, m_zapDebounce);
    } else {
        start();
    }
}

void PlaybackController::playURL(UrlSource url)
{
    play(unreachableMessage(), [url = std::move(url)](std::optional<double>) {
        PlaybackRequest request;
        request.url = url();
        return request;
    });
}

void PlaybackController::stop()
{
    cancelTimers();
    m_resolveRequest = nullptr;
    m_acceptedGeneration = ++m_generation;
    m_engine->stop();
    setStatus(Status::idle());
}

QCoro::Task<> PlaybackController::consumeEvents(
    QPointer<PlaybackController> self, std::shared_ptr<PlaybackEventStream> events)
{
    for (;;) {
        const std::optional<PlaybackEvent> event = co_await events->next();
        if (!event)
            co_return;
        if (self)
            self->handle(*event);
    }
}

QCoro::Task<> PlaybackController::runTimer(QPointer<PlaybackController> self, std::shared_ptr<Clock> clock,
    double seconds, CancellationToken token, Timer timer)
{
    // A sleep that ended just as its timer was cancelled must not act either.
    const bool slept = co_await clock->sleepsThrough(seconds, token);
    if (!slept || !self)
        co_return;
    self->timerFired(timer);
}

void PlaybackController::setStatus(const Status &status)
{
    if (m_status == status)
        return;
    m_status = status;
    Q_EMIT statusChanged();
}

std::optional<CancellationSource> &PlaybackController::timerSlot(Timer timer)
{
    switch (timer) {
    case Timer::reload:
        return m_reloadTimer;
    case Timer::stall:
        return m_stallTimer;
    case Timer::stable:
        break;
    }
    return m_stableTimer;
}

void PlaybackController::startTimer(Timer timer, double seconds)
{
    cancelTimer(timer);
    auto &slot = timerSlot(timer);
    slot.emplace();
    runTimer(QPointer<PlaybackController>(this), m_clock, seconds, slot->token(), timer);
}

void PlaybackController::cancelTimer(Timer timer)
{
    auto &slot = timerSlot(timer);
    if (slot) {
        slot->cancel();
        slot.reset();
    }
}

void PlaybackController::cancelTimers()
{
    cancelTimer(Timer::reload);
    cancelTimer(Timer::stall);
    cancelTimer(Timer::stable);
    m_waitingToReload = false;
}

void PlaybackController::timerFired(Timer timer)
{
    // The timer has done its work; its slot no longer holds anything to cancel.
    timerSlot(timer).reset();
    switch (timer) {
    case Timer::reload:
        start();
        return;
    case Timer::stall: {
        const auto kind = m_status.kind();
        if ((kind == Status::Case::reconnecting || kind == Status::Case::buffering) && !m_waitingToReload) {
            log(QStringLiteral("stall"));
            reconnect();
        }
        return;
    }
    case Timer::stable:
        if (m_status.kind() == Status::Case::playing) {
            log(QStringLiteral("stable"), QStringLiteral("afterAttempts=%1").arg(m_attempt));
            m_attempt = 0;
        }
        return;
    }
}

void PlaybackController::start()
{
    m_waitingToReload = false;
    if (!m_resolveRequest)
        return;
    const std::optional<double> position = m_lastPosition > 0 ? std::optional<double>(m_lastPosition) : std::nullopt;
    PlaybackRequest request;
    try {
        request = m_resolveRequest(position);
    } catch (...) {
        const QString message = unresolvedText(std::current_exception());
        m_engine->stop();
        setStatus(Status::failed(message));
        return;
    }
    const quint64 generation = ++m_generation;
    m_acceptedGeneration = generation;
    m_engine->play(request.url, request.startPosition, generation);
    armStallTimer();
}

void PlaybackController::armStallTimer()
{
    cancelTimer(Timer::stall);
    if (m_policy.stallTimeout)
        startTimer(Timer::stall, *m_policy.stallTimeout);
}

void PlaybackController::armStableTimer()
{
    cancelTimer(Timer::stable);
    if (m_attempt <= 0)
        return;
    startTimer(Timer::stable, m_policy.stableAfter);
}

void PlaybackController::reconnect()
{
    cancelTimer(Timer::stall);
    ++m_attempt;
    if (m_attempt > m_policy.maxAttempts) {
        log(QStringLiteral("giveup"), QStringLiteral("attempts=%1").arg(m_attempt - 1));
        m_engine->stop();
        setStatus(Status::failed(m_giveUpMessage));
        return;
    }
    const double delay = std::min(m_policy.maxDelay, m_policy.baseDelay * std::pow(2.0, m_attempt - 1));
    log(QStringLiteral("retry"),
        QStringLiteral("attempt=%1 wait=%2s").arg(m_attempt).arg(static_cast<qint64>(std::trunc(delay))));
    setStatus(Status::reconnecting(m_attempt));
    m_waitingToReload = true;
    // The engine goes on with the failing stream meanwhile; the next start asks the resolver
    // again, so a live stream comes back at the live edge and a movie where it stopped.
    startTimer(Timer::reload, delay);
}

void PlaybackController::handle(const PlaybackEvent &event)
{
    if (event.generation() != m_acceptedGeneration)
        return;
    const auto status = m_status.kind();
    if (status == Status::Case::idle || status == Status::Case::failed || status == Status::Case::finished)
        return;
    switch (event.kind()) {
    case PlaybackEvent::Case::failed:
        // A failing old stream must not start a second chain while a start is pending.
        if (m_waitingToReload)
            return;
        log(QStringLiteral("error"), codeDetail(event.message()));
        reconnect();
        return;
    case PlaybackEvent::Case::progress:
        m_lastPosition = event.position();
        if (m_onProgress)
            m_onProgress(event.position(), event.duration());
        return;
    case PlaybackEvent::Case::checkpoint:
        m_lastPosition = event.position();
        if (m_onCheckpoint)
            m_onCheckpoint(event.position(), event.duration());
        return;
    case PlaybackEvent::Case::buffering:
        if (status == Status::Case::reconnecting)
            return;
        if (status == Status::Case::playing)
            log(QStringLiteral("buffering"));
        cancelTimer(Timer::stable);
        setStatus(Status::buffering());
        armStallTimer();
        return;
    case PlaybackEvent::Case::playing:
        cancelTimer(Timer::stall);
        if (status != Status::Case::playing)
            log(QStringLiteral("playing"), QStringLiteral("attempt=%1").arg(m_attempt));
        setStatus(Status::playing());
        armStableTimer();
        return;
    case PlaybackEvent::Case::finished:
        cancelTimer(Timer::stall);
        setStatus(Status::finished());
        if (m_onFinished)
            m_onFinished();
        return;
    }
}

void PlaybackController::log(const QString &event, const QString &detail)
{
    m_diagnostics->log(event, detail);
}
