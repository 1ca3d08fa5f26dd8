/*
 * Spells out what a catalogue store must do: import, group, search, list recent items and delete,
 * with each profile and kind kept as a catalogue of its own. Each case makes an empty repository,
 * fills it from in-memory streams and waits for the results, except where imports are held open to
 * watch them queue. A successful import replaces its catalogue as a whole, and a failed one leaves
 * it as it was. Many checks compare lists of ids or of "group=count" text, so order counts as well
 * as content.
 */
#include "tests/support/VODRepositoryCases.h"

#include "tests/support/ContractCaseSupport.h"
#include "tests/support/FakeError.h"
#include "tests/support/FakeStreams.h"
#include "tests/support/TaskWaiting.h"

#include <QtTest>

using namespace ContractCaseSupport;

namespace {

void import(VODRepository &repository, QUuid profile, VODKind kind, QList<VODItem> items)
{
    awaitTask(repository.importItems(profile, kind, FakeStreams::of(std::move(items))));
}

// Two items in group Drama read as "Drama=2", so one comparison covers names, counts and order.
QStringList groupList(const QList<ChannelGroup> &groups)
{
    QStringList result;
    for (const ChannelGroup &group : groups)
        result.append(group.name + QLatin1Char('=') + QString::number(group.channelCount));
    return result;
}

// A series with values that a careless store would change, for comparing the whole record after a
// round trip.
VODItem fullSeries()
{
    Episode episode;
    // This is 2^53 + 1, the first whole number a double cannot hold; passed through one, it would
    // come back as one less.
    episode.id = 9'007'199'254'740'993;
    episode.seasonNumber = 2;
    episode.episodeNumber = 5;
    episode.title = QStringLiteral("Folge 5");
    episode.plot = QStringLiteral("Es wird spannend.");
    episode.durationSeconds = 2640;
    episode.imageURL = Url::parse(QStringLiteral("https://img.example.test/e5.jpg"));
    episode.containerExtension = QStringLiteral("mkv");
    episode.streamURL = Url::parse(QStringLiteral("http://example.test/series/u/p/9007199254740993.mkv?token=a%2Fb"));
    // The time has a quarter second, to notice a store that keeps whole seconds only.
    VODItem item
        = vodItem(VODKind::series, 77, QStringLiteral("Krimi"), Instant(1'700'000'000.25), QStringLiteral("Der Fall"));
    item.posterURL = Url::parse(QStringLiteral("https://img.example.test/p.jpg"));
    item.rating = 7.8;
    item.year = QStringLiteral("2021");
    item.containerExtension = QStringLiteral("mkv");
    item.streamURL = Url::parse(QStringLiteral("http://example.test/Series/77"));
    // Season 2 comes before season 1, and season 1 has no episodes: the order must be kept and the
    // empty season must not vanish.
    item.seasons = QList<Season> { Season { 2, { episode } }, Season { 1, {} } };
    return item;
}

} // namespace

// Asking for a catalogue that was never imported is no error: lists come back empty and single
// values unset.
void VODRepositoryCases::emptyBeforeFirstImport()
{
    const auto repository = makeRepository();
    for (const VODKind kind : VODKind::allCases()) {
        QVERIFY(awaitTask(repository->groups(kProfile, kind)).isEmpty());
        QVERIFY(awaitTask(repository->itemsInGroup(kProfile, kind, QStringLiteral("Krimi"), 300)).isEmpty());
        QVERIFY(awaitTask(repository->searchItems(kProfile, kind, QStringLiteral("a"), 30)).isEmpty());
        QVERIFY(!awaitTask(repository->lastUpdated(kProfile, kind)));
        QVERIFY(!awaitTask(repository->item(kProfile, kind, 1)));
        QVERIFY(awaitTask(repository->recentlyAdded(kProfile, kind, 20)).isEmpty());
    }
}

void VODRepositoryCases::importKeepsStreamOrderGroupsAndEveryField()
{
    const auto repository = makeRepository();
    const VODItem full = fullSeries();
    import(*repository, kProfile, VODKind::series,
        { vodItem(VODKind::series, 3, QStringLiteral("Drama")), full,
            vodItem(VODKind::series, 1, QStringLiteral("Drama")), vodItem(VODKind::series, 2, QStringLiteral("Krimi")),
            vodItem(VODKind::series, 5, QStringLiteral("Drama")) });

    // Groups are counted over the whole stream although their items are interleaved: Drama has 3,
    // 1 and 5, Krimi has 77 and 2.
    QCOMPARE(groupList(awaitTask(repository->groups(kProfile, VODKind::series))),
        QStringList({ QStringLiteral("Drama=3"), QStringLiteral("Krimi=2") }));
    // The ids 3, 1, 5 follow the stream; sorting by id would give 1, 3, 5.
    QCOMPARE(sourceIDs(awaitTask(repository->itemsInGroup(kProfile, VODKind::series, QStringLiteral("Drama"), 300))),
        QStringList({ QStringLiteral("3"), QStringLiteral("1"), QStringLiteral("5") }));
    QCOMPARE(sourceIDs(awaitTask(repository->itemsInGroup(kProfile, VODKind::series, QStringLiteral("Drama"), 2))),
        QStringList({ QStringLiteral("3"), QStringLiteral("1") }));
    // Group names match exactly, unlike search, which ignores case.
    QVERIFY(awaitTask(repository->itemsInGroup(kProfile, VODKind::series, QStringLiteral("drama"), 300)).isEmpty());

    const QList<VODItem> krimi
        = awaitTask(repository->itemsInGroup(kProfile, VODKind::series, QStringLiteral("Krimi"), 300));
    // Checked first, because first() needs a list that is not empty.
    QCOMPARE(krimi.size(), 2);
    QCOMPARE(krimi.first(), full);
    QCOMPARE(awaitTask(repository->item(kProfile, VODKind::series, 77)), std::optional<VODItem>(full));
    QVERIFY(!awaitTask(repository->item(kProfile, VODKind::movie, 77)));
    QVERIFY(awaitTask(repository->lastUpdated(kProfile, VODKind::series)));
}

// Both kinds use id 7, so a store that keys items by id alone would mix them up.
void VODRepositoryCases::catalogueOfOneKindLeavesTheOtherAlone()
{
    const auto repository = makeRepository();
    import(*repository, kProfile, VODKind::series, { vodItem(VODKind::series, 7, QStringLiteral("Krimi")) });
    const std::optional<Instant> seriesUpdated = awaitTask(repository->lastUpdated(kProfile, VODKind::series));
    import(*repository, kProfile, VODKind::movie, { vodItem(VODKind::movie, 7, QStringLiteral("Action")) });
    import(*repository, kProfile, VODKind::movie, { vodItem(VODKind::movie, 8, QStringLiteral("Komödie")) });

    QCOMPARE(groupList(awaitTask(repository->groups(kProfile, VODKind::series))),
        QStringList({ QStringLiteral("Krimi=1") }));
    QCOMPARE(awaitTask(repository->lastUpdated(kProfile, VODKind::series)), seriesUpdated);
    QCOMPARE(awaitTask(repository->item(kProfile, VODKind::series, 7))->groupName, QStringLiteral("Krimi"));
    // The second movie import replaced the first, so Action and movie 7 are gone.
    QCOMPARE(groupList(awaitTask(repository->groups(kProfile, VODKind::movie))),
        QStringList({ QStringLiteral("Komödie=1") }));
    QVERIFY(!awaitTask(repository->item(kProfile, VODKind::movie, 7)));
}

// Both the stored names and the query are folded: "hohle" finds "DIE HÖHLE" and "Höhlenforscher",
// and "HÖHLE" finds "Hohle Gasse". A match need not be at the start of the name. Movie 4 has the
// word only in its group and must not be found.
void VODRepositoryCases::searchIgnoresCaseAndDiacritics()
{
    const auto repository = makeRepository();
    import(*repository, kProfile, VODKind::movie,
        { vodItem(VODKind::movie, 1, QStringLiteral("A"), std::nullopt, QStringLiteral("DIE HÖHLE")),
            vodItem(VODKind::movie, 2, QStringLiteral("B"), std::nullopt, QStringLiteral("Berge")),
            vodItem(VODKind::movie, 3, QStringLiteral("B"), std::nullopt, QStringLiteral("Höhlenforscher")),
            vodItem(VODKind::movie, 4, QStringLiteral("Hohle"), std::nullopt, QStringLiteral("Tal")) });
    import(*repository, kProfile, VODKind::series,
        { vodItem(VODKind::series, 5, QStringLiteral("A"), std::nullopt, QStringLiteral("Hohle Gasse")) });
    QCOMPARE(sourceIDs(awaitTask(repository->searchItems(kProfile, VODKind::movie, QStringLiteral("hohle"), 30))),
        QStringList({ QStringLiteral("1"), QStringLiteral("3") }));
    QCOMPARE(sourceIDs(awaitTask(repository->searchItems(kProfile, VODKind::movie, QStringLiteral("hohle"), 1))),
        QStringList({ QStringLiteral("1") }));
    QCOMPARE(sourceIDs(awaitTask(repository->searchItems(kProfile, VODKind::series, QStringLiteral("HÖHLE"), 30))),
        QStringList({ QStringLiteral("5") }));
}

// Items without a date are left out, not put last, so 2 and 6 do not appear. Of 3 and 5, both at
// 300, the one that came first in the stream leads; then follow 4 at 200 and 1 at 100.
void VODRepositoryCases::recentlyAddedNewestFirst()
{
    const auto repository = makeRepository();
    import(*repository, kProfile, VODKind::movie,
        { vodItem(VODKind::movie, 1, QStringLiteral("A"), Instant(100)),
            vodItem(VODKind::movie, 2, QStringLiteral("A")),
            vodItem(VODKind::movie, 3, QStringLiteral("B"), Instant(300)),
            vodItem(VODKind::movie, 4, QStringLiteral("A"), Instant(200)),
            vodItem(VODKind::movie, 5, QStringLiteral("B"), Instant(300)),
            vodItem(VODKind::movie, 6, QStringLiteral("B")) });
    QCOMPARE(sourceIDs(awaitTask(repository->recentlyAdded(kProfile, VODKind::movie, 20))),
        QStringList({ QStringLiteral("3"), QStringLiteral("5"), QStringLiteral("4"), QStringLiteral("1") }));
    QCOMPARE(sourceIDs(awaitTask(repository->recentlyAdded(kProfile, VODKind::movie, 3))),
        QStringList({ QStringLiteral("3"), QStringLiteral("5"), QStringLiteral("4") }));
    QVERIFY(awaitTask(repository->recentlyAdded(kProfile, VODKind::series, 20)).isEmpty());
}

void VODRepositoryCases::failedImportLeavesPreviousCatalogue()
{
    const auto repository = makeRepository();
    import(*repository, kProfile, VODKind::movie, { vodItem(VODKind::movie, 1, QStringLiteral("Alt"), Instant(100)) });
    const std::optional<Instant> updatedBefore = awaitTask(repository->lastUpdated(kProfile, VODKind::movie));

    QList<VODItem> partial;
    // Enough items that a store writing in batches of, say, 1,000 would have written some before
    // the import fails. Their date, 200, is newer than the old item's 100, so any left behind
    // would come first in recentlyAdded().
    for (int i = 0; i < 2500; ++i)
        partial.append(vodItem(VODKind::movie, 1000 + i, QStringLiteral("Neu"), Instant(200)));
    // failure() hands the exception back instead of throwing it, so the case can go on and look at
    // the catalogue.
    const std::exception_ptr failure
        = StartedTask<void>(repository->importItems(kProfile, VODKind::movie,
                                FakeStreams::of(partial, FakeError::make(QStringLiteral("Katalog abgebrochen")))))
              .failure();
    QCOMPARE(messageOf(failure), QStringLiteral("Katalog abgebrochen"));

    QCOMPARE(
        groupList(awaitTask(repository->groups(kProfile, VODKind::movie))), QStringList({ QStringLiteral("Alt=1") }));
    QCOMPARE(awaitTask(repository->lastUpdated(kProfile, VODKind::movie)), updatedBefore);
    QVERIFY(!awaitTask(repository->item(kProfile, VODKind::movie, 1000)));
    QCOMPARE(sourceIDs(awaitTask(repository->recentlyAdded(kProfile, VODKind::movie, 20))),
        QStringList({ QStringLiteral("1") }));
}

// A second import of the same kind waits until the first has ended, while another kind goes ahead.
// Reads in between show the old catalogue, and the import queued last decides the final one.
void VODRepositoryCases::importsOfOneCatalogueQueue()
{
    const auto repository = makeRepository();
    import(*repository, kProfile, VODKind::movie, { vodItem(VODKind::movie, 1, QStringLiteral("Alt")) });

    // Keeps the first import unfinished until open() is called.
    FakeStreams::Gate<VODItem> gate;
    StartedTask<void> first(repository->importItems(kProfile, VODKind::movie,
        gate.stream({ vodItem(VODKind::movie, 2, QStringLiteral("Erst")) },
            { vodItem(VODKind::movie, 3, QStringLiteral("Erst")) })));
    QCoreApplication::processEvents();
    StartedTask<void> second(repository->importItems(
        kProfile, VODKind::movie, FakeStreams::of<VODItem>({ vodItem(VODKind::movie, 4, QStringLiteral("Zweit")) })));
    // The other catalogue is another scope: its import does not wait.
    import(*repository, kProfile, VODKind::series, { vodItem(VODKind::series, 5, QStringLiteral("Serie")) });
    // Rounds of the event loop in which a second import that did not wait would have a chance to
    // finish; without them the checks below would prove little.
    for (int i = 0; i < 10; ++i)
        QCoreApplication::processEvents();

    QVERIFY(!first.isDone());
    QVERIFY(!second.isDone());
    QCOMPARE(
        groupList(awaitTask(repository->groups(kProfile, VODKind::movie))), QStringList({ QStringLiteral("Alt=1") }));
    QCOMPARE(groupList(awaitTask(repository->groups(kProfile, VODKind::series))),
        QStringList({ QStringLiteral("Serie=1") }));

    gate.open();
    // Waiting for the second alone must be enough: if it ran after the first, the first is already
    // done.
    second.result();
    QVERIFY(first.isDone());
    first.result();
    QCOMPARE(
        groupList(awaitTask(repository->groups(kProfile, VODKind::movie))), QStringList({ QStringLiteral("Zweit=1") }));
    // Item 2 came from the first import and went when the second replaced it.
    QVERIFY(!awaitTask(repository->item(kProfile, VODKind::movie, 2)));
}

// Three catalogues are filled, two for one profile and one for another. deleteAll() must clear
// both kinds of its profile, along with their update times, and leave the other profile's
// catalogue.
void VODRepositoryCases::deleteAllAndProfilesAreSeparate()
{
    const auto repository = makeRepository();
    import(*repository, kProfile, VODKind::movie, { vodItem(VODKind::movie, 1, QStringLiteral("A"), Instant(10)) });
    import(*repository, kProfile, VODKind::series, { vodItem(VODKind::series, 2, QStringLiteral("B")) });
    import(*repository, kOtherProfile, VODKind::movie, { vodItem(VODKind::movie, 3, QStringLiteral("C")) });
    QVERIFY(!awaitTask(repository->item(kOtherProfile, VODKind::movie, 1)));

    awaitTask(repository->deleteAll(kProfile));
    for (const VODKind kind : VODKind::allCases()) {
        QVERIFY(awaitTask(repository->groups(kProfile, kind)).isEmpty());
        QVERIFY(!awaitTask(repository->lastUpdated(kProfile, kind)));
    }
    QVERIFY(!awaitTask(repository->item(kProfile, VODKind::movie, 1)));
    QVERIFY(awaitTask(repository->recentlyAdded(kProfile, VODKind::movie, 20)).isEmpty());
    QCOMPARE(groupList(awaitTask(repository->groups(kOtherProfile, VODKind::movie))),
        QStringList({ QStringLiteral("C=1") }));
}
