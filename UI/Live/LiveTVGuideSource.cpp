#include "UI/Live/LiveTVGuideSource.h"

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
