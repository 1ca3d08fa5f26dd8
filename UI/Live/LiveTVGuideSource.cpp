/*
 * Forwards the guide's questions and play requests to a weakly held live model, and answers with
 * empty values or does nothing once that model is gone.
 */
#include "UI/Live/LiveTVGuideSource.h"

// Profile id and catalog are copied here because they must outlast the model. live must not be
// null.
LiveTVGuideSource::LiveTVGuideSource(LiveTVViewModel *live)
    : m_live(live)
    , m_profileID(live->profile().id)
    , m_catalog(live->catalog())
{ }

QList<ChannelGroup> LiveTVGuideSource::groups() const
{
    return m_live ? m_live->groups() : QList<ChannelGroup>();
}

EPGModel *LiveTVGuideSource::epg() const
{
    return m_live ? m_live->epg() : nullptr;
}

void LiveTVGuideSource::play(const Channel &channel, const QList<Channel> &queue)
{
    if (m_live)
        m_live->play(channel, queue, true);
}

bool LiveTVGuideSource::canCatchUp(const Channel &channel, const EPGProgramme &programme) const
{
    return m_live && m_live->canCatchUp(channel, programme);
}

QCoro::Task<> LiveTVGuideSource::playCatchup(EPGProgramme programme, Channel channel)
{
    const QPointer<LiveTVViewModel> live = m_live;
    if (live)
        co_await live->playCatchup(programme, channel);
}
