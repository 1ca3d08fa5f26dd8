/*
 * Builds one profile's session over the fake stores of a ShellFixture and hands its models to a
 * page as properties. With filled set, the constructor first writes the tables below into the
 * stores, waiting for each write, and only then makes the session and loads organization, live and
 * home in turn. That order matters because the models are loaded once, so a record saved
 * afterwards would not be in what they read. Times are counted from one reading of the clock,
 * which the stores, the session and the page's now share.
 */
#include "tests/support/shell/HomeSessionFixture.h"

#include "Core/Records/PreferenceKey.h"
#include "tests/support/FakeStreams.h"
#include "tests/support/RecordBuilders.h"
#include "tests/support/TaskWaiting.h"

namespace {

// One channel of the fixture with what runs on it now and next.
struct ChannelEntry
{
    const char *id;
    const char *name;
    const char *group;
    // Null when nothing is running. now and next are tested separately, so arena has a running
    // programme and nothing after it, and natur has no guide data at all.
    const char *now;
    const char *next;
};

// The constructor repeats these ids as plain strings for the favourites, the folders and the last
// channel; change one here alone and those entries name a channel that was never imported.
constexpr ChannelEntry kChannels[] = {
    { "srf-info", "SRF info", "Nachrichten", "Tagesschau", "Meteo" },
    { "euro-news", "Euronews", "Nachrichten", "Weltnachrichten am Mittag", "Wirtschaft kompakt" },
    { "sport-1", "Sport 1 HD", "Sport", "Bundesliga am Abend", "Tennis: Halbfinal" },
    { "arena", "Arena", "Sport", "Eishockey live", nullptr },
    { "kika", "Kinderkanal", "Kinder", "Die Sendung mit der Maus", "Pettersson und Findus" },
    { "zoom", "Zoom Kino", "Filme", "Der Film am Mittag", "Abendkino" },
    { "natur", "Natur & Welt", "Dokumentationen", nullptr, nullptr },
};

// One film or episode the profile has begun, and where it stopped.
struct ProgressEntry
{
    // For a movie, the id its title gets from its place in kMovies: 101 for the first, 102 for the
    // second.
    qint64 id;
    const char *title;
    const char *subtitle;
    PlaybackTarget::Kind kind;
    double position;
};

constexpr ProgressEntry kProgress[] = {
    { 301, "Die Bergretter", "Staffel 3, Folge 4", PlaybackTarget::Kind::episode, 1500 },
    { 101, "Das Boot im Eis", nullptr, PlaybackTarget::Kind::movie, 2400 },
    { 302, "Tatort: Schattenspiel", "Staffel 1, Folge 2", PlaybackTarget::Kind::episode, 700 },
    { 102, "Sonnenwende", nullptr, PlaybackTarget::Kind::movie, 5000 },
};

// Place decides both id and age: the first title gets 101 and a time 101 seconds before now, the
// second 102 and one second more, so the list runs from newest to oldest.
const char *const kMovies[] = { "Das Boot im Eis", "Sonnenwende", "Alpenglühen", "Nachtzug nach Lissabon",
    "Der letzte Sommer", "Grenzgänger", "Stille Wasser" };
const char *const kSeries[] = { "Die Bergretter", "Tatort", "Wilder", "Der Bestatter", "Tschugger" };

}

HomeSessionFixture::HomeSessionFixture(bool filled, std::shared_ptr<ManualClock> manualClock, Artwork artwork)
    : clock(manualClock ? std::move(manualClock) : std::make_shared<ManualClock>(Instant(1'735'732'800)))
{
    // The id is random, so the writes below and makeSession must use this one object; a second
    // profileNamed call would not match the stored data.
    const Profile profile = ShellFixture::profileNamed(QStringLiteral("Zuhause"));
    shell = std::make_unique<ShellFixture>(QList<Profile> { profile }, clock);
    // Switched off before the session exists, since a filled profile has srf-info saved as its
    // last channel and nothing is to play.
    shell->settings->setResumeLastChannelOnLaunch(false);
    // Taken from the factory that makes the session, so the models read what is written here.
    const SessionDependencies &stores = shell->factory->dependencies();
    // An empty std::function must not be called, so without artwork each picture is nullopt.
    const auto picture = [&](const QString &name) { return artwork ? artwork(name) : std::nullopt; };
    const Instant moment = clock->now();

    if (filled) {
        QList<Channel> channels;
        QList<EPGProgramme> programmes;
        qint64 number = 1;
        for (const ChannelEntry &entry : kChannels) {
            Channel channel = RecordBuilders::channel(QString::fromUtf8(entry.id), QString::fromUtf8(entry.group),
                number, QString::fromUtf8(entry.id), QString::fromUtf8(entry.name));
            channel.number = number++;
            channel.logoURL = picture(QStringLiteral("logo/") + channel.id);
            channels.append(channel);
            // Programmes on the half hour around "now": one running, the next one after it.
            const Instant start = moment.addingSeconds(-20 * 60 - 60 * (number % 4) * 5);
            // number has already moved on here. For srf-info it is 2, so start is 20 + 10 = 30
            // minutes before now and stop 20 minutes after it. The remainder by 4 keeps start
            // between 20 and 35 minutes back, so a programme of 50 minutes is still running on
            // every channel.
            const Instant stop = start.addingSeconds(50 * 60);
            if (entry.now) {
                EPGProgramme running = RecordBuilders::programme(channel.id, start, stop, QString::fromUtf8(entry.now));
                running.description = QStringLiteral("Aktuelle Berichte, Hintergründe und Gespräche.");
                programmes.append(running);
            }
            if (entry.next)
                programmes.append(RecordBuilders::programme(
                    channel.id, stop, stop.addingSeconds(45 * 60), QString::fromUtf8(entry.next)));
        }
        awaitTask(stores.catalog->importChannels(profile.id, FakeStreams::of(channels)));
        awaitTask(stores.epg->importProgrammes(profile.id, FakeStreams::of(programmes)));

        qint64 order = 0;
        for (const char *id : { "sport-1", "srf-info", "kika", "zoom" }) {
            Preference favorite;
            favorite.key = PreferenceKey::channel(QString::fromUtf8(id));
            favorite.isFavorite = true;
            // Counts along the ids above, from 0 for sport-1 to 3 for zoom, an order that differs
            // from the channel numbers.
            favorite.favoriteOrder = order++;
            awaitTask(stores.organization->savePreference(favorite, profile.id));
        }
        ChannelFolder evening;
        evening.id = QUuid(QStringLiteral("{3b0b6a4e-5c1d-4f5e-9a7b-2c8d9e0f1a2b}"));
        evening.name = QStringLiteral("Abends");
        evening.channelIDs = { QStringLiteral("zoom"), QStringLiteral("natur"), QStringLiteral("euro-news") };
        awaitTask(stores.organization->saveFolder(evening, profile.id));
        ChannelFolder sport;
        sport.id = QUuid(QStringLiteral("{7c1e2d3f-4a5b-4c6d-8e9f-0a1b2c3d4e5f}"));
        sport.name = QStringLiteral("Sport & Spiel");
        sport.channelIDs = { QStringLiteral("arena"), QStringLiteral("sport-1") };
        awaitTask(stores.organization->saveFolder(sport, profile.id));

        LiveResumeState last;
        last.channelID = QStringLiteral("srf-info");
        last.updatedAt = moment;
        awaitTask(stores.profiles->saveLiveResumeState(last, profile.id));

        double age = 0;
        for (const ProgressEntry &entry : kProgress) {
            PlaybackTarget target;
            target.kind = entry.kind;
            target.streamID = entry.id;
            target.containerExtension = QStringLiteral("mp4");
            target.title = QString::fromUtf8(entry.title);
            if (entry.subtitle)
                target.subtitle = QString::fromUtf8(entry.subtitle);
            target.posterURL = picture(QStringLiteral("poster/") + target.key());
            target.groupName = QStringLiteral("Drama");
            // age grows before it is used: the entries are dated 600, 1200, 1800 and 2400 seconds
            // before now, so kProgress runs from the most recent to the oldest.
            awaitTask(stores.progress->saveProgress(
                WatchProgress(target, entry.position, 5400, false, moment.addingSeconds(-(age += 600))), profile.id));
        }

        QList<VODItem> movies;
        qint64 id = 101;
        for (const char *title : kMovies) {
            VODItem item = RecordBuilders::vodItem(
                VODKind::movie, id, QStringLiteral("Drama"), moment.addingSeconds(-id), QString::fromUtf8(title));
            item.posterURL = picture(QStringLiteral("poster/") + item.id());
            movies.append(item);
            ++id;
        }
        awaitTask(stores.vod->importItems(profile.id, VODKind::movie, FakeStreams::of(movies)));
        QList<VODItem> series;
        // Clear of the movies' 101 to 107; as the id is also the age in seconds, every series is
        // older than every movie.
        id = 301;
        for (const char *title : kSeries) {
            VODItem item = RecordBuilders::vodItem(
                VODKind::series, id, QStringLiteral("Krimi"), moment.addingSeconds(-id), QString::fromUtf8(title));
            item.posterURL = picture(QStringLiteral("poster/") + item.id());
            series.append(item);
            ++id;
        }
        awaitTask(stores.vod->importItems(profile.id, VODKind::series, FakeStreams::of(series)));
    }

    // Made straight from the factory and not through the AppShell, so sessionsMade does not count
    // it.
    session = shell->factory->makeSession(profile);
    now = std::make_unique<ViewClock>(clock);
    awaitTask(session->organization()->reload());
    awaitTask(session->live()->load());
    awaitTask(session->home()->load());
}

HomeSessionFixture::~HomeSessionFixture()
{
    // Left to themselves, members go in reverse order, now before session. This ends the session
    // first, while the view clock, the settings and the stores still exist.
    session.reset();
}

QVariantMap HomeSessionFixture::pageProperties(bool isLibrary) const
{
    // The values are plain pointers to objects this fixture owns, so a page given them must be
    // gone before the fixture is.
    return {
        { QStringLiteral("home"), QVariant::fromValue<QObject *>(session->home()) },
        { QStringLiteral("live"), QVariant::fromValue<QObject *>(session->live()) },
        { QStringLiteral("organization"), QVariant::fromValue<QObject *>(session->organization()) },
        { QStringLiteral("parental"), QVariant::fromValue<QObject *>(session->parental()) },
        { QStringLiteral("vodPlayer"), QVariant::fromValue<QObject *>(session->vodPlayer()) },
        { QStringLiteral("multiview"), QVariant::fromValue<QObject *>(session->multiview()) },
        { QStringLiteral("movies"), QVariant::fromValue<QObject *>(session->movies()) },
        { QStringLiteral("series"), QVariant::fromValue<QObject *>(session->series()) },
        { QStringLiteral("settings"), QVariant::fromValue<QObject *>(shell->settings.get()) },
        { QStringLiteral("now"), QVariant::fromValue<QObject *>(now.get()) },
        { QStringLiteral("isLibrary"), isLibrary },
    };
}
