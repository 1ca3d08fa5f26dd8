#pragma once

#include "Core/Contracts/CatalogRepository.h"
#include "Core/Contracts/EPGRepository.h"
#include "Core/Contracts/VODRepository.h"
#include "Core/Records/Profile.h"
#include "Core/Runtime/Clock.h"
#include "UI/Settings/SettingsModel.h"
#include "UI/Shared/ViewClock.h"

#include <QString>
#include <QTemporaryDir>
#include <QVariantMap>

#include <memory>

class PersistedCatalogRepository;
class PersistedEPGRepository;
class PersistedVODRepository;
class ProfileSession;
class SessionFactory;

// The stores a tool measures on, on disk: channels and guide in the folder named on the command
// line (else a temporary one), where a tool keeps them between runs since filling them takes
// long; the library in a folder of its own.
struct BenchStores
{
    std::shared_ptr<PersistedCatalogRepository> catalog;
    std::shared_ptr<PersistedEPGRepository> epg;
    std::shared_ptr<PersistedVODRepository> vod;
    // Whether channels and guide were filled by an earlier run of the tool.
    bool filled = false;
    QString mark;

    static BenchStores open(const QString &tool, const QTemporaryDir &temporary, const QString &libraryFolder,
        const std::shared_ptr<Clock> &clock);
    void markFilled() const;
};

// A profile session built the way the composition root builds it, over the stores a tool filled
// and the system clock; what no tool measures (keychain, progress, organization, engines, the
// network) is a fake that answers at once.
class BenchSession
{
public:
    BenchSession(const Profile &profile, std::shared_ptr<CatalogRepository> catalog, std::shared_ptr<EPGRepository> epg,
        std::shared_ptr<VODRepository> vod);
    ~BenchSession();

    // Reads the organization and the live groups, as the program does when the profile starts.
    void start();

    ProfileSession *session() const { return m_session.get(); }
    SettingsModel *settings() const { return m_settings.get(); }
    ViewClock *now() const { return m_now.get(); }
    const std::shared_ptr<Clock> &clock() const { return m_clock; }

    // The session's models under the names of the tab pages' properties.
    QVariantMap liveTab() const;
    QVariantMap searchTab() const;
    QVariantMap moviesTab() const;

private:
    QTemporaryDir m_folder;
    std::shared_ptr<Clock> m_clock;
    std::unique_ptr<SettingsModel> m_settings;
    std::unique_ptr<SessionFactory> m_factory;
    std::unique_ptr<ProfileSession> m_session;
    std::unique_ptr<ViewClock> m_now;
};
