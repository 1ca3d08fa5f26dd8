#pragma once

#include "UI/Guide/GuideViewModel.h"
#include "UI/Live/LiveTVViewModel.h"

#include <QPointer>

// The live model as the guide grid sees it. Holds the model weakly: a grid that outlives its
// session sees no groups and the session's stores until it goes too.
class LiveTVGuideSource : public LiveGuideSource
{
public:
    explicit LiveTVGuideSource(LiveTVViewModel *live);

    QList<ChannelGroup> groups() const override;
    QUuid profileID() const override { return m_profileID; }
    std::shared_ptr<CatalogRepository> catalog() const override { return m_catalog; }
    EPGModel *epg() const override;
    void play(const Channel &channel, const QList<Channel> &queue) override;
    bool canCatchUp(const Channel &channel, const EPGProgramme &programme) const override;
    QCoro::Task<> playCatchup(EPGProgramme programme, Channel channel) override;

private:
    const QPointer<LiveTVViewModel> m_live;
    const QUuid m_profileID;
    const std::shared_ptr<CatalogRepository> m_catalog;
};
