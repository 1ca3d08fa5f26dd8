/*
 * Opens the stores on disk and builds a profile session over them for the tools that measure the
 * screens. A tool calls BenchStores::open, fills the stores if `filled` is false, calls
 * markFilled, and then hands them to a BenchSession. That one joins them with fakes into the
 * dependencies of a SessionFactory, and start() loads the session. The tab maps pass its models to
 * QML as plain pointers, so a view must be gone before the BenchSession is.
 */
#include "bench/ui/BenchSession.h"

#include "Data/Catalog/PersistedCatalogRepository.h"
#include "Data/Guide/PersistedEPGRepository.h"
#include "Data/Library/PersistedVODRepository.h"
#include "Data/Store/StoreConfiguration.h"
#include "Player/Hybrid/HybridPlaybackEngine.h"
#include "TV/Composition/SessionFactory.h"
#include "UI/App/ProfileSession.h"
#include "tests/support/FakeCredentialStore.h"
#include "tests/support/FakeOrganizationRepository.h"
#include "tests/support/FakePINStore.h"
#include "tests/support/FakePlaybackEngine.h"
#include "tests/support/FakeProfileRepository.h"
#include "tests/support/FakeProgressRepository.h"
#include "tests/support/FakeSettingsRepository.h"
#include "tests/support/FakeSyncMonitor.h"
#include "tests/support/OfflineHTTPClient.h"
#include "tests/support/RecordBuilders.h"
#include "tests/support/TaskWaiting.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTimeZone>

namespace {

// Taking a QObject pointer gives every model the same type inside the QVariant, whatever its
// class. The variant does not own the object.
QVariant object(QObject *value)
{
    return QVariant::fromValue(value);
}

}

// The application object must exist by now, since the folder is read from its arguments. The
// temporary folder stays the caller's and has to outlive the stores opened in it.
BenchStores BenchStores::open(const QString &tool, const QTemporaryDir &temporary, const QString &libraryFolder,
    const std::shared_ptr<Clock> &clock)
{
    const QStringList arguments = QCoreApplication::arguments();
    const QString folder = arguments.size() > 1 ? arguments[1] : temporary.path();
    QDir().mkpath(folder);
    BenchStores stores;
    // For the tool "guide-screen" this is the file "guide-screen-filled", next to the stores.
    stores.mark = QDir(folder).filePath(tool + QStringLiteral("-filled"));
    // The mark decides and not the stores' own files, which would also be there after a fill that
    // was broken off.
    stores.filled = QFile::exists(stores.mark);
    StoreConfiguration store;
    store.folder = folder;
    store.name = QStringLiteral("Catalog");
    stores.catalog = std::make_shared<PersistedCatalogRepository>(PersistedCatalogRepository::open(store, clock));
    store.name = QStringLiteral("EPG");
    stores.epg = std::make_shared<PersistedEPGRepository>(PersistedEPGRepository::open(store, clock));
    // The library goes to the caller's folder, so `filled` says nothing about it.
    store.folder = libraryFolder;
    store.name = QStringLiteral("VOD");
    stores.vod = std::make_shared<PersistedVODRepository>(PersistedVODRepository::open(store, clock));
    return stores;
}

// To be called only once all imports are done: a run that ends earlier leaves no mark, and the
// next one fills again. The file stays empty, as only its existence is asked for.
void BenchStores::markFilled() const
{
    QFile(mark).open(QIODevice::WriteOnly);
}

BenchSession::BenchSession(const Profile &profile, std::shared_ptr<CatalogRepository> catalog,
    std::shared_ptr<EPGRepository> epg, std::shared_ptr<VODRepository> vod)
    : m_clock(Clock::system())
{
    m_settings = std::make_unique<SettingsModel>(std::make_shared<FakeSettingsRepository>(), m_clock, 0.4);
    // Switched off before the session exists, so that the session never sees it on.
    m_settings->setAutoRefresh(false);
    SessionDependencies dependencies;
    dependencies.vod = std::move(vod);
    dependencies.credentials = std::make_shared<FakeCredentialStore>();
    // Saved under the same profile id that makeSession gets below, before the session can ask for
    // them.
    dependencies.credentials->saveCredentials(RecordBuilders::portal(), profile.id);
    // A raw pointer: m_settings has to outlive the session and the factory.
    dependencies.settings = m_settings.get();
    dependencies.pinStore = std::make_shared<FakePINStore>();
    dependencies.catalog = std::move(catalog);
    dependencies.profiles = std::make_shared<FakeProfileRepository>();
    dependencies.epg = std::move(epg);
    dependencies.progress = std::make_shared<FakeProgressRepository>(m_clock);
    dependencies.organization = std::make_shared<FakeOrganizationRepository>();
    dependencies.sync = std::make_shared<FakeSyncMonitor>();
    dependencies.clock = m_clock;
    // The lambda holds its own reference to the clock and does not depend on this object. The
    // hybrid engine is the real one, over two fakes.
    dependencies.makeEngine = [clock = m_clock] {
        return std::make_shared<HybridPlaybackEngine>(
            std::make_unique<FakePlaybackEngine>(clock), std::make_unique<FakePlaybackEngine>(clock), nullptr);
    };
    dependencies.makeShelf = []() -> std::shared_ptr<TopShelfPublishing> { return nullptr; };
    dependencies.makeHTTPClient = [] { return std::make_shared<OfflineHTTPClient>(); };
    // The defaults live in this session's temporary folder, so a run starts without values from an
    // earlier one and leaves none behind.
    dependencies.defaults = UserDefaults::inFile(m_folder.filePath(QStringLiteral("defaults.ini")));
    m_factory = std::make_unique<SessionFactory>(std::move(dependencies));
    m_session = m_factory->makeSession(profile);
    m_now = std::make_unique<ViewClock>(m_clock);
}

// Takes things down in the reverse order of their making, with the settings last because the
// session was given a raw pointer to them. m_folder follows after the body, when nothing uses its
// file any more. The destructor stands here because the header only declares ProfileSession and
// SessionFactory, and unique_ptr needs the full types to delete them.
BenchSession::~BenchSession()
{
    m_now.reset();
    m_session.reset();
    m_factory.reset();
    m_settings.reset();
}

// Blocks until the session has loaded; the constructor alone does not start it.
void BenchSession::start()
{
    awaitTask(m_session->start());
}

// The keys have to match the page's property names exactly. The view clock is "clock" here but
// "now" on the search tab.
QVariantMap BenchSession::liveTab() const
{
    return { { QStringLiteral("model"), object(m_session->live()) },
        { QStringLiteral("parental"), object(m_session->parental()) },
        { QStringLiteral("organization"), object(m_session->organization()) },
        { QStringLiteral("settings"), object(m_settings.get()) }, { QStringLiteral("clock"), object(m_now.get()) },
        { QStringLiteral("guide"), object(m_session->guide()) } };
}

// The zone is a value and not a QObject, so it goes into the map without object().
QVariantMap BenchSession::searchTab() const
{
    return { { QStringLiteral("model"), object(m_session->search()) },
        { QStringLiteral("live"), object(m_session->live()) },
        { QStringLiteral("movies"), object(m_session->movies()) },
        { QStringLiteral("series"), object(m_session->series()) },
        { QStringLiteral("player"), object(m_session->vodPlayer()) },
        { QStringLiteral("parental"), object(m_session->parental()) },
        { QStringLiteral("organization"), object(m_session->organization()) },
        { QStringLiteral("now"), object(m_now.get()) },
        { QStringLiteral("zone"), QVariant::fromValue(QTimeZone::systemTimeZone()) } };
}

// The movies model is called "catalog" here, while the search tab gets the same object as
// "movies".
QVariantMap BenchSession::moviesTab() const
{
    return { { QStringLiteral("catalog"), object(m_session->movies()) },
        { QStringLiteral("player"), object(m_session->vodPlayer()) },
        { QStringLiteral("organization"), object(m_session->organization()) },
        { QStringLiteral("parental"), object(m_session->parental()) } };
}
