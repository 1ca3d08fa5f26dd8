/*
 * Runs EPGModel over real HTTP, with the real XMLTV provider and a store on disk, while the
 * catalog, the credentials and the clock are test doubles. Before each test row init builds a new
 * server, store and model, with the clock at 20:30 and the plain guide already on its route. A
 * test then changes the route, the clock or the offset, lets the model refresh, and reads the
 * outcome from the model, the store and the server's request count. Afterwards cleanup takes the
 * model down before the store and the server, then looks for files left behind.
 */
#include "Core/Runtime/TemporaryFile.h"
#include "Data/Guide/EPGSchema.h"
#include "Data/Guide/PersistedEPGRepository.h"
#include "Network/Http/FileDownloader.h"
#include "Network/Xtream/XtreamEPGProvider.h"
#include "UI/Guide/EPGModel.h"
#include "tests/support/FakeCatalogRepository.h"
#include "tests/support/FakeCredentialStore.h"
#include "tests/support/FakeStreams.h"
#include "tests/support/LoopbackHttpServer.h"
#include "tests/support/ManualClock.h"
#include "tests/support/RecordBuilders.h"
#include "tests/support/TaskWaiting.h"

#include <QDateTime>
#include <QTemporaryDir>
#include <QTimeZone>
#include <QtTest>

// The guide model on the whole road of a portal's guide: served by a loopback server, downloaded,
// inflated when it is gzip, parsed and imported into the real store on disk, then asked again
// through the model.

using namespace RecordBuilders;

namespace {

// An XMLTV time stamp in UTC.
QByteArray stamp(Instant instant)
{
    // Fractions of a second are cut off, and "hh" runs to 23 because the format has no AM/PM mark.
    // The date has to be built in UTC since the offset behind it is fixed text: 20:30 UTC ends in
    // "203000 +0000".
    return QDateTime::fromSecsSinceEpoch(qint64(instant.secondsSince1970), QTimeZone::utc())
               .toString(QStringLiteral("yyyyMMddhhmmss"))
               .toLatin1()
        + " +0000";
}

// Hourly programmes of two channels from 10:00 to 24:00, and one of a channel no catalog holds.
QByteArray guideDocument()
{
    // The line break right after the opening tv tag is relied on: the "raw ampersand" row searches
    // for the tag together with it.
    QByteArray document = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<tv>\n";
    for (const char *channel : { "ard.de", "zdf.de" }) {
        // Fourteen programmes a channel, each starting where the one before stops; the last one
        // stops at at(24), which is midnight.
        for (int hour = 10; hour < 24; ++hour) {
            document += "<programme start=\"" + stamp(at(hour)) + "\" stop=\"" + stamp(at(hour + 1)) + "\" channel=\""
                + channel + "\"><title>" + channel + " um " + QByteArray::number(hour) + "</title></programme>\n";
        }
    }
    document += "<programme start=\"" + stamp(at(20)) + "\" stop=\"" + stamp(at(21))
        + "\" channel=\"orf.at\"><title>Fremd</title></programme>\n</tv>\n";
    return document;
}

QStringList titles(const QList<EPGProgramme> &programmes)
{
    QStringList result;
    for (const EPGProgramme &programme : programmes)
        result.append(programme.title);
    return result;
}

} // namespace

// QTest::addColumn and QFETCH need the type known to Qt's meta-type system, and the macro has to
// stand at global scope.
Q_DECLARE_METATYPE(LoopbackHttpServer::Response)

class EPGModelGuideRoadTest : public QObject
{
    Q_OBJECT

    QTemporaryDir m_temporary;
    // Kept apart from the folder that TMPDIR names, so that the store's own files do not mix with
    // downloaded ones.
    QTemporaryDir m_storeFolder;
    std::unique_ptr<LoopbackHttpServer> m_server;
    std::shared_ptr<ManualClock> m_clock;
    std::shared_ptr<PersistedEPGRepository> m_epg;
    std::shared_ptr<FakeCatalogRepository> m_catalog;
    std::unique_ptr<EPGModel> m_model;
    // The model gets a lambda that reads this field, so a test can still change the offset after
    // init has built the model.
    double m_offset = 0;
    const QUuid m_profileID = QUuid::fromString(QStringLiteral("{4d6c1f0e-93b2-4a51-8e1c-2f7a9b3c5d10}"));
    // Both channels carry the same name and differ in id and guide id, so a mix-up of their
    // programmes shows in the guide id.
    const QList<Channel> m_channels { channel(QStringLiteral("1"), QStringLiteral("News"), std::nullopt,
                                          QStringLiteral("ard.de")),
        channel(QStringLiteral("2"), QStringLiteral("News"), std::nullopt, QStringLiteral("zdf.de")) };

    // Both forms are made from one document, so the plain and the gzip row can expect the same
    // stored guide. A later call takes the place of the route that init set.
    void serve(bool packed)
    {
        const QByteArray document = guideDocument();
        m_server->route(QStringLiteral("/xmltv.php"),
            LoopbackHttpServer::Response { 200, {}, {}, packed ? LoopbackHttpServer::gzip(document) : document });
    }

    qsizetype guideRequests() const { return m_server->requestCount(QStringLiteral("/xmltv.php")); }

    // Hidden and system entries are listed too, so a file with a leading dot or a broken link
    // would also count as left behind.
    QStringList leftoverFiles() const
    {
        return QDir(TemporaryFile::privateFolder()).entryList(QDir::Files | QDir::Hidden | QDir::System);
    }

private Q_SLOTS:
    void initTestCase()
    {
        // A temporary folder of this test alone, so that a guide file left behind shows.
        QVERIFY(m_temporary.isValid());
        QVERIFY(m_storeFolder.isValid());
        // Set once, before the first init, so that the folder is in place before a download makes
        // its file.
        qputenv("TMPDIR", m_temporary.path().toLocal8Bit());
    }

    void init()
    {
        m_server = std::make_unique<LoopbackHttpServer>();
        QVERIFY(m_server->listen());
        serve(false);
        m_clock = std::make_shared<ManualClock>(at(20, 30));
        // All rows share one folder, so the store and its two SQLite side files go before it is
        // opened again. Otherwise the import date of the row before, also 20:30, would make the
        // guide look fresh and refreshIfNeeded would ask nothing. A file that does not exist is no
        // problem, as the result of remove is ignored.
        for (const QString &suffix : { QString(), QStringLiteral("-wal"), QStringLiteral("-shm") })
            QFile::remove(m_storeFolder.filePath(EPGSchema::storeName() + QStringLiteral(".sqlite")) + suffix);
        StoreConfiguration configuration;
        configuration.name = EPGSchema::storeName();
        configuration.folder = m_storeFolder.path();
        m_epg = std::make_shared<PersistedEPGRepository>(PersistedEPGRepository::open(configuration, m_clock));
        m_catalog = std::make_shared<FakeCatalogRepository>(m_clock);
        awaitTask(m_catalog->importChannels(m_profileID, FakeStreams::of(m_channels)));
        auto credentials = std::make_shared<FakeCredentialStore>();
        // The server must be listening by now, because its address goes into the credentials and
        // from there into the provider's requests.
        credentials->saveCredentials(portal(m_server->address()), m_profileID);
        m_offset = 0;
        m_model = std::make_unique<EPGModel>(
            Profile { m_profileID, QStringLiteral("Zuhause"), ProfileKind::xtream, std::nullopt }, m_epg, m_catalog,
            credentials,
            [](const XtreamCredentials &portal) {
                return std::make_shared<XtreamEPGProvider>(portal, FileDownloader::function());
            },
            nullptr, m_clock, EPGModel::kStaleAfter, [this] { return m_offset; });
    }

    void cleanup()
    {
        // The model shares the store and talks to the server, so it goes first. The store is let
        // go before the next init deletes its files.
        m_model.reset();
        m_epg.reset();
        m_server.reset();
        QCOMPARE(leftoverFiles(), QStringList());
    }

    void servedGuideBecomesTheStoredGuide_data()
    {
        QTest::addColumn<bool>("packed");
        QTest::newRow("plain") << false;
        QTest::newRow("gzip") << true;
    }

    void servedGuideBecomesTheStoredGuide()
    {
        QFETCH(bool, packed);
        serve(packed);
        awaitTask(m_model->refreshIfNeeded());
        QCOMPARE(m_model->status().statusCase(), EPGModel::Status::Case::idle);
        QCOMPARE(m_model->revision(), 1);
        QCOMPARE(guideRequests(), qsizetype(1));
        // The import date comes from the manual clock and not from the system time.
        QCOMPARE(awaitTask(m_epg->lastUpdated(m_profileID)), std::optional<Instant>(at(20, 30)));
        // The window of the import reaches six hours back and three days ahead of now; the
        // channel that no catalog channel carries is not asked for.
        const EPGModel::Programmes stored = awaitTask(m_model->programmes(m_channels, at(0), at(48)));
        QCOMPARE(stored.keys().size(), 2);
        // The window starts at 14:30. The programme from 14:00 to 15:00 reaches into it and is
        // kept, while the one that stops at 14:00 is not.
        QCOMPARE(titles(stored.value(QStringLiteral("ard.de"))).first(), QStringLiteral("ard.de um 14"));
        // The starts from 14:00 to 23:00 make ten of the fourteen programmes served.
        QCOMPARE(stored.value(QStringLiteral("zdf.de")).size(), 10);
    }

    void staleness_data()
    {
        QTest::addColumn<double>("age");
        QTest::addColumn<qsizetype>("requests");
        QTest::newRow("fresh") << 21599.0 << qsizetype(1);
        // The limit itself counts as stale. At 02:30 the window reaches back to 20:30, so the
        // guide served, which ends at midnight, still has programmes for the second import.
        QTest::newRow("exactly six hours") << 21600.0 << qsizetype(2);
        QTest::newRow("in the future") << -60.0 << qsizetype(1);
    }

    void staleness()
    {
        QFETCH(double, age);
        QFETCH(qsizetype, requests);
        awaitTask(m_model->refreshIfNeeded());
        QCOMPARE(guideRequests(), qsizetype(1));
        m_clock->advance(age);
        awaitTask(m_model->refreshIfNeeded());
        QCOMPARE(guideRequests(), requests);
        // A successful import raises the revision by one, so it keeps step with the number of
        // requests.
        QCOMPARE(m_model->revision(), int(requests));
        QCOMPARE(m_model->status().statusCase(), EPGModel::Status::Case::idle);
    }

    // The second refresh finds the first one under way and returns before asking anything.
    void oneImportAtATime()
    {
        StartedTask<void> first(m_model->refresh());
        // The task runs up to its first wait as soon as it is started, so the model is already
        // updating before the server has answered.
        QVERIFY(m_model->isUpdating());
        StartedTask<void> second(m_model->refresh());
        QVERIFY(second.isDone());
        StartedTask<void> ifNeeded(m_model->refreshIfNeeded());
        QVERIFY(ifNeeded.isDone());
        // Waits for the first import to end, so that the counts below are final.
        first.result();
        QCOMPARE(guideRequests(), qsizetype(1));
        QCOMPARE(m_model->revision(), 1);
        QCOMPARE(m_model->status().statusCase(), EPGModel::Status::Case::idle);
    }

    // A bad answer on the automatic load fails the refresh in the guide's status, with the
    // system's words, and the guide stored before stays whole: a guide that is not well-formed
    // (a raw "&" in a channel's name), one without a single programme of the catalog's channels,
    // one that is empty, a status outside 2xx.
    void aBadAnswerKeepsTheStoredGuideAndFails_data()
    {
        QTest::addColumn<LoopbackHttpServer::Response>("answer");
        QTest::addColumn<QString>("message");
        const QString fallback = EPGModel::loadFailedMessage();
        QByteArray raw = guideDocument();
        // Only the opening tag matches, as the closing one has a slash before its name. The
        // programmes after the inserted channel stay complete and wanted, so the ampersand alone
        // makes this row fail.
        raw.replace("<tv>\n", "<tv>\n<channel id=\"bbc\"><display-name>Tom & Jerry</display-name></channel>\n");
        QTest::newRow("raw ampersand") << LoopbackHttpServer::Response { 200, {}, {}, raw } << fallback;
        QTest::newRow("no programme of ours") << LoopbackHttpServer::Response { 200, {}, {},
            "<tv><programme start=\"20240101000000\" stop=\"20240101010000\" channel=\"orf.at\">"
            "<title>Fremd</title></programme></tv>" }
                                              << fallback;
        QTest::newRow("empty document") << LoopbackHttpServer::Response { 200, {}, {}, "<tv/>" } << fallback;
        // An HTTP error has a message with its status code, unlike the three answers above, which
        // arrive with status 200 and end in the general text.
        QTest::newRow("status 404") << LoopbackHttpServer::Response { 404, {}, {}, "nicht da" }
                                    << QStringLiteral("Der Server hat mit Fehler 404 geantwortet.");
    }

    void aBadAnswerKeepsTheStoredGuideAndFails()
    {
        QFETCH(LoopbackHttpServer::Response, answer);
        QFETCH(QString, message);
        awaitTask(m_model->refreshIfNeeded());
        QCOMPARE(m_model->revision(), 1);
        const EPGModel::Programmes before = awaitTask(m_model->programmes(m_channels, at(0), at(48)));
        // The comparison after the failure means something only if there is a guide to lose: the
        // ten programmes that start from 14:00 to 23:00.
        QCOMPARE(before.value(QStringLiteral("ard.de")).size(), 10);

        m_server->route(QStringLiteral("/xmltv.php"), answer);
        // Exactly the stale limit, which is enough for refreshIfNeeded to ask again. The request
        // count of two below proves that the bad answer was really fetched.
        m_clock->advance(EPGModel::kStaleAfter);
        awaitTask(m_model->refreshIfNeeded());
        QCOMPARE(guideRequests(), qsizetype(2));
        QCOMPARE(m_model->status(), EPGModel::Status::failed(message));
        QCOMPARE(m_model->errorMessage(), message);
        QCOMPARE(m_model->revision(), 1);
        QCOMPARE(awaitTask(m_model->programmes(m_channels, at(0), at(48))), before);
        // A failed load leaves the import date at 20:30 although the clock shows 02:30, so the old
        // guide is not passed off as a new one.
        QCOMPARE(awaitTask(m_epg->lastUpdated(m_profileID)), std::optional<Instant>(at(20, 30)));
    }

    // With the guide an hour behind, the programme stored from 20:00 to 21:00 airs at 21:30 on
    // the screen and shows as 21:00 to 22:00; the grid's 21:00 to 24:00 asks the store for
    // 20:00 to 23:00.
    void offsetMovesWhatLeavesTheModel()
    {
        awaitTask(m_model->refresh());
        m_offset = 3600;
        m_clock->setNow(at(21, 30));
        awaitTask(m_model->loadNowNext(m_channels));
        const std::optional<NowNext> pair = m_model->nowNext(m_channels.first());
        // Stops the test here if a part is missing, since the lines below read through these
        // optionals.
        QVERIFY(pair && pair->now && pair->next);
        QCOMPARE(pair->now->title, QStringLiteral("ard.de um 20"));
        QCOMPARE(pair->now->start, at(21));
        QCOMPARE(pair->now->stop, at(22));
        QCOMPARE(pair->next->start, at(22));

        const EPGModel::Programmes grid = awaitTask(m_model->programmes(m_channels, at(21), at(24)));
        // Programmes that only touch the edge stay out: the one stored from 19:00 shows until
        // 21:00, and the one stored from 23:00 shows from 24:00.
        QCOMPARE(titles(grid.value(QStringLiteral("zdf.de"))),
            QStringList(
                { QStringLiteral("zdf.de um 20"), QStringLiteral("zdf.de um 21"), QStringLiteral("zdf.de um 22") }));
        QCOMPARE(grid.value(QStringLiteral("zdf.de")).first().start, at(21));
        QCOMPARE(grid.value(QStringLiteral("zdf.de")).last().stop, at(24));
    }
};

// The class with Q_OBJECT is defined in a source file, so the moc output has to be included at the
// end, after the class.
QTEST_MAIN(EPGModelGuideRoadTest)
#include "EPGModelGuideRoadTest.moc"
