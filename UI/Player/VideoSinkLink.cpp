/*
 * Pairs one engine with one video sink and passes the view's scaling on to the libvlc engine
 * behind it. Changing either half takes the old pair apart, stores the new half and joins again;
 * while one half is missing, joining and parting do nothing, so the two can be set in either
 * order. Size and aspect changes go through applyAspect(), which acts only while a libvlc engine
 * is reachable. Both halves are weak pointers, so one destroyed elsewhere reads as null.
 */
#include "UI/Player/VideoSinkLink.h"

#include "Player/Hybrid/HybridPlaybackEngine.h"
#include "Player/VLC/VLCEngine.h"

VideoSinkLink::VideoSinkLink(QObject *parent)
    : QObject(parent)
{ }

VideoSinkLink::~VideoSinkLink()
{
    detach();
}

HybridPlaybackEngine *VideoSinkLink::hybrid() const
{
    return qobject_cast<HybridPlaybackEngine *>(m_engine.data());
}

VLCEngine *VideoSinkLink::libvlc() const
{
    // A hybrid engine yields its libvlc engine only while the fallback backend is playing; on
    // another backend the result is null and scaling is left alone.
    if (HybridPlaybackEngine *engine = hybrid())
        return engine->backend() == HybridPlaybackEngine::Backend::fallback
            ? qobject_cast<VLCEngine *>(engine->fallback())
            : nullptr;
    return qobject_cast<VLCEngine *>(m_engine.data());
}

void VideoSinkLink::setEngine(PlaybackEngine *engine)
{
    if (engine == m_engine)
        return;
    // Must run while m_engine still names the old engine, or that engine would keep the sink.
    detach();
    for (const QMetaObject::Connection &connection : std::as_const(m_engineConnections))
        disconnect(connection);
    m_engineConnections.clear();
    m_engine = engine;
    if (HybridPlaybackEngine *engine = hybrid()) {
        // A switch to the fallback makes libvlc() non-null, so the aspect and size it has not yet
        // received are sent now.
        m_engineConnections << connect(engine, &HybridPlaybackEngine::backendChanged, this, [this] {
            applyAspect();
            Q_EMIT stateChanged();
        });
        m_engineConnections << connect(engine, &HybridPlaybackEngine::aspectChanged, this, [this] {
            applyAspect();
            Q_EMIT stateChanged();
        });
    }
    attach();
    Q_EMIT engineChanged();
    Q_EMIT stateChanged();
}

void VideoSinkLink::setSink(QVideoSink *sink)
{
    if (sink == m_sink)
        return;
    // Runs before m_sink changes, because detach() compares the engine's sink with the old one.
    detach();
    m_sink = sink;
    attach();
    Q_EMIT sinkChanged();
}

void VideoSinkLink::setViewSize(QSizeF size)
{
    if (size == m_viewSize)
        return;
    m_viewSize = size;
    applyAspect();
    Q_EMIT viewSizeChanged();
}

void VideoSinkLink::setFollowsAspect(bool follows)
{
    if (follows == m_followsAspect)
        return;
    m_followsAspect = follows;
    applyAspect();
    Q_EMIT followsAspectChanged();
    Q_EMIT stateChanged();
}

bool VideoSinkLink::fills() const
{
    const HybridPlaybackEngine *engine = hybrid();
    return m_followsAspect && engine && engine->aspect() == PlayerAspect::fill;
}

bool VideoSinkLink::hasPicture() const
{
    const HybridPlaybackEngine *engine = hybrid();
    if (!engine)
        return m_engine != nullptr;
    return engine->backend() == HybridPlaybackEngine::Backend::avPlayer || libvlc() != nullptr;
}

void VideoSinkLink::attach()
{
    if (!m_sink || !m_engine)
        return;
    if (HybridPlaybackEngine *engine = hybrid())
        engine->setVideoSink(m_sink);
    else if (auto *engine = qobject_cast<VLCEngine *>(m_engine.data()))
        engine->attach(m_sink);
    applyAspect();
}

void VideoSinkLink::detach()
{
    if (!m_engine || !m_sink)
        return;
    // Another surface may have taken the engine's picture since: that one keeps it.
    if (HybridPlaybackEngine *engine = hybrid()) {
        if (engine->videoSink() == m_sink)
            engine->setVideoSink(nullptr);
    } else if (auto *engine = qobject_cast<VLCEngine *>(m_engine.data())) {
        engine->attach(nullptr);
    }
}

void VideoSinkLink::applyAspect()
{
    VLCEngine *engine = libvlc();
    if (!engine || !m_sink)
        return;
    // Without a hybrid engine fills() is false, so a plain libvlc engine gets fit.
    engine->applyAspect(fills() ? PlayerAspect::fill : PlayerAspect::fit, m_viewSize);
}
