/*
 * Runs a guide repository through its contract: import a stream of programmes, then ask by window,
 * by instant or by title. Every case starts from a new repository, so nothing carries over between
 * cases or data rows. Simple cases wait for each task in turn, while those about concurrency and
 * failure hold the import in a StartedTask, to look at the repository while it runs or to take the
 * exception it ends with. The rule behind most of them is that an import replaces the profile's
 * guide as a whole or leaves it untouched.
 */
#include "tests/support/EPGRepositoryCases.h"

#include "Core/Runtime/EmptyAnswerError.h"
#include "tests/support/ContractCaseSupport.h"
#include "tests/support/FakeError.h"
#include "tests/support/FakeStreams.h"
#include "tests/support/TaskWaiting.h"

#include <QtTest>

using namespace ContractCaseSupport;

namespace {

// Waits until the import has ended, so the lines after a call can query the stored guide straight
// away. The list is taken by value and moved into the stream.
void import(EPGRepository &repository, QUuid profile, QList<EPGProgramme> programmes)
{
    awaitTask(repository.importProgrammes(profile, FakeStreams::of(std::move(programmes))));
}

// Gives "-" for a missing programme, which lets the now and next tables state absence as ordinary
// text.
QString describe(const std::optional<EPGProgramme> &programme)
{
    return programme ? programme->title : QStringLiteral("-");
}

} // namespace

void EPGRepositoryCases::emptyBeforeFirstImport()
{
    const auto repository = makeRepository();
    QVERIFY(awaitTask(repository->programmes(kProfile, { QStringLiteral("a") }, at(0), at(24))).isEmpty());
    QVERIFY(awaitTask(repository->nowNext(kProfile, { QStringLiteral("a") }, at(12))).isEmpty());
    QVERIFY(!awaitTask(repository->lastUpdated(kProfile)));
    QVERIFY(awaitTask(repository->searchProgrammes(kProfile, QStringLiteral("a"), at(0), at(24), 30)).isEmpty());
    // Deleting a profile that never had a guide must complete like any other delete.
    awaitTask(repository->deleteAll(kProfile));
}

void EPGRepositoryCases::programmesOverlapTheWindow_data()
{
    QTest::addColumn<Instant>("from");
    QTest::addColumn<Instant>("to");
    QTest::addColumn<bool>("found");
    // The programme runs from 10:00 to 11:00; touching an edge is no overlap.
    QTest::newRow("first minute") << at(10) << at(10, 1) << true;
    // A programme is found when it starts before the window's end and stops after its beginning.
    // Here 10:00 is before 12:00 and 11:00 is after 10:59, so the last minute is enough. In the
    // row that begins at 11:00 the stop is no longer after the beginning, so nothing is found.
    QTest::newRow("last minute and after") << at(10, 59) << at(12) << true;
    QTest::newRow("within") << at(10, 15) << at(10, 30) << true;
    QTest::newRow("around") << at(9) << at(12) << true;
    QTest::newRow("begins at its stop") << at(11) << at(12) << false;
    QTest::newRow("ends at its start") << at(9) << at(10) << false;
}

void EPGRepositoryCases::programmesOverlapTheWindow()
{
    QFETCH(Instant, from);
    QFETCH(Instant, to);
    QFETCH(bool, found);
    const auto repository = makeRepository();
    import(*repository, kProfile, { programme(QStringLiteral("a"), at(10), at(11)) });
    QCOMPARE(awaitTask(repository->programmes(kProfile, { QStringLiteral("a") }, from, to)).size(), found ? 1 : 0);
}

void EPGRepositoryCases::programmesOfTheGivenIDsByStart()
{
    const auto repository = makeRepository();
    import(*repository, kProfile,
        { programme(QStringLiteral("b"), at(12), at(13), QStringLiteral("b12")),
            programme(QStringLiteral("a"), at(11), at(12), QStringLiteral("a11")),
            programme(QStringLiteral("c"), at(10), at(11), QStringLiteral("c10")),
            programme(QStringLiteral("A"), at(9), at(10), QStringLiteral("A9")),
            programme(QStringLiteral("a"), at(9), at(11), QStringLiteral("a9")) });
    // The import order is deliberately not the start order. The result is sorted by start across
    // both channels, 9:00, 11:00, 12:00, and ids match by exact case, so "A9" stays out although
    // "a" was asked for, as does the unrequested "c10".
    QCOMPARE(titles(awaitTask(
                 repository->programmes(kProfile, { QStringLiteral("a"), QStringLiteral("b") }, at(0), at(24)))),
        QStringList({ QStringLiteral("a a9"), QStringLiteral("a a11"), QStringLiteral("b b12") }));
    // An empty list of ids means no channels, not all of them.
    QVERIFY(awaitTask(repository->programmes(kProfile, {}, at(0), at(24))).isEmpty());
    QVERIFY(awaitTask(repository->programmes(kProfile, { QStringLiteral("z") }, at(0), at(24))).isEmpty());
}

void EPGRepositoryCases::nowNext_data()
{
    QTest::addColumn<QList<EPGProgramme>>("guide");
    QTest::addColumn<Instant>("instant");
    QTest::addColumn<bool>("hasEntry");
    QTest::addColumn<QString>("now");
    QTest::addColumn<QString>("next");
    const QList<EPGProgramme> evening { programme(QStringLiteral("a"), at(20), at(21), QStringLiteral("20-21")),
        programme(QStringLiteral("a"), at(21), at(22), QStringLiteral("21-22")) };
    QTest::newRow("airing, with a follower")
        << evening << at(20, 30) << true << QStringLiteral("20-21") << QStringLiteral("21-22");
    // Nothing airs at 19:30, yet the channel still gets an entry because its next programme starts
    // within the 12 hours looked ahead.
    QTest::newRow("before the first") << evening << at(19, 30) << true << QStringLiteral("-")
                                      << QStringLiteral("20-21");
    // The start belongs to a programme and the stop does not: at 21:00 the first is over and the
    // second is already on, with nothing after it.
    QTest::newRow("at a boundary") << evening << at(21) << true << QStringLiteral("21-22") << QStringLiteral("-");
    QTest::newRow("the only one") << QList<EPGProgramme> { evening[0] } << at(20, 30) << true << QStringLiteral("20-21")
                                  << QStringLiteral("-");
    // With neither a current nor a coming programme the channel is left out of the result, rather
    // than given an entry with two empty halves.
    QTest::newRow("everything over") << evening << at(22) << false << QString() << QString();
    // The look-ahead from 7:30 reaches 19:30, and the first programme starts at 20:00, so there is
    // no entry.
    QTest::newRow("first one beyond 12 hours") << evening << at(7, 30) << false << QString() << QString();
    // The limit applies to the follower alone: from 10:30 it reaches 22:30, short of the 23:00
    // start, so next is empty while the running programme is still reported.
    QTest::newRow("follower beyond 12 hours")
        << QList<EPGProgramme> { programme(QStringLiteral("a"), at(10), at(23), QStringLiteral("10-23")),
               programme(QStringLiteral("a"), at(23), at(24), QStringLiteral("23-24")) }
        << at(10, 30) << true << QStringLiteral("10-23") << QStringLiteral("-");
    // Both programmes are on at 11:15. The one that started first counts as now, and next is the
    // one that starts after it, even though it has already begun and now has not ended.
    QTest::newRow("overlapping programmes")
        << QList<EPGProgramme> { programme(QStringLiteral("a"), at(11), at(11, 30), QStringLiteral("11-11:30")),
               programme(QStringLiteral("a"), at(10), at(12), QStringLiteral("10-12")) }
        << at(11, 15) << true << QStringLiteral("10-12") << QStringLiteral("11-11:30");
}

void EPGRepositoryCases::nowNext()
{
    QFETCH(QList<EPGProgramme>, guide);
    QFETCH(Instant, instant);
    QFETCH(bool, hasEntry);
    QFETCH(QString, now);
    QFETCH(QString, next);
    const auto repository = makeRepository();
    import(*repository, kProfile, guide);
    const QHash<QString, NowNext> result = awaitTask(repository->nowNext(kProfile, { QStringLiteral("a") }, instant));
    QCOMPARE(result.contains(QStringLiteral("a")), hasEntry);
    // The size is checked besides the key, so an entry under an id nobody asked for fails the row
    // too.
    QCOMPARE(result.size(), hasEntry ? 1 : 0);
    if (hasEntry) {
        QCOMPARE(describe(result.value(QStringLiteral("a")).now), now);
        QCOMPARE(describe(result.value(QStringLiteral("a")).next), next);
    }
}

void EPGRepositoryCases::nowNextOfSeveralChannels()
{
    const auto repository = makeRepository();
    import(*repository, kProfile,
        { programme(QStringLiteral("a"), at(20), at(21), QStringLiteral("a20")),
            programme(QStringLiteral("b"), at(21), at(22), QStringLiteral("b21")),
            programme(QStringLiteral("c"), at(20), at(22), QStringLiteral("c20")),
            programme(QStringLiteral("a"), at(21), at(22), QStringLiteral("a21")) });
    const QHash<QString, NowNext> result = awaitTask(
        repository->nowNext(kProfile, { QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("z") }, at(20, 30)));
    // Three ids are asked for and two come back: "z" has no programmes and gets no entry. "c" is
    // on at 20:30 but was not requested, so it must not appear either.
    QCOMPARE(result.size(), 2);
    QCOMPARE(describe(result.value(QStringLiteral("a")).now), QStringLiteral("a20"));
    QCOMPARE(describe(result.value(QStringLiteral("a")).next), QStringLiteral("a21"));
    QCOMPARE(describe(result.value(QStringLiteral("b")).now), QStringLiteral("-"));
    QCOMPARE(describe(result.value(QStringLiteral("b")).next), QStringLiteral("b21"));
    // Whole programmes come back, not only their titles.
    QCOMPARE(
        *result.value(QStringLiteral("b")).next, programme(QStringLiteral("b"), at(21), at(22), QStringLiteral("b21")));
}

void EPGRepositoryCases::searchTitlesWithinWindow_data()
{
    QTest::addColumn<QString>("query");
    QTest::addColumn<Instant>("from");
    QTest::addColumn<Instant>("to");
    QTest::addColumn<qint64>("limit");
    QTest::addColumn<QStringList>("expected");
    // The three hits start at 12:00, 19:00 and 21:00 on different channels, which gives the
    // expected order. The last matches only if "ä" is treated as "a".
    QTest::newRow("case, accents, any channel, by start")
        << QStringLiteral("tagesschau") << at(0) << at(24) << qint64(30)
        << QStringList { QStringLiteral("b TAGESSCHAU"), QStringLiteral("a Die Tagesschau"),
               QStringLiteral("c Tagesschäu extra") };
    // The limit must be applied after sorting by start. The 21:00 programme is imported first, so
    // cutting in import order would keep the wrong two.
    QTest::newRow("limit keeps the earliest")
        << QStringLiteral("tagesschau") << at(0) << at(24) << qint64(2)
        << QStringList { QStringLiteral("b TAGESSCHAU"), QStringLiteral("a Die Tagesschau") };
    // Only the programme from 19:00 to 19:30 overlaps 18:00 to 20:00; the other two title matches
    // lie outside.
    QTest::newRow("window") << QStringLiteral("tagesschau") << at(18) << at(20) << qint64(30)
                            << QStringList { QStringLiteral("a Die Tagesschau") };
    QTest::newRow("middle of a word") << QStringLiteral("gesschau") << at(0) << at(24) << qint64(30)
                                      << QStringList { QStringLiteral("b TAGESSCHAU"),
                                             QStringLiteral("a Die Tagesschau"), QStringLiteral("c Tagesschäu extra") };
    QTest::newRow("subtitle and description are not searched")
        << QStringLiteral("wetter") << at(0) << at(24) << qint64(30) << QStringList {};
}

void EPGRepositoryCases::searchTitlesWithinWindow()
{
    QFETCH(QString, query);
    QFETCH(Instant, from);
    QFETCH(Instant, to);
    QFETCH(qint64, limit);
    QFETCH(QStringList, expected);
    const auto repository = makeRepository();
    // Carries "Wetter" in the subtitle and description but not in the title, so a search that
    // looked beyond titles would return it for the "wetter" row.
    EPGProgramme withSubtitle = programme(QStringLiteral("a"), at(8), at(9), QStringLiteral("Morgen"));
    withSubtitle.subtitle = QStringLiteral("Wetter");
    withSubtitle.description = QStringLiteral("Das Wetter am Morgen");
    import(*repository, kProfile,
        { programme(QStringLiteral("c"), at(21), at(22), QStringLiteral("Tagesschäu extra")),
            programme(QStringLiteral("a"), at(19), at(19, 30), QStringLiteral("Die Tagesschau")), withSubtitle,
            programme(QStringLiteral("b"), at(12), at(12, 15), QStringLiteral("TAGESSCHAU")) });
    QCOMPARE(titles(awaitTask(repository->searchProgrammes(kProfile, query, from, to, limit))), expected);
}

void EPGRepositoryCases::failedImportLeavesPreviousGuide()
{
    const auto repository = makeRepository();
    import(*repository, kProfile, { programme(QStringLiteral("a"), at(10), at(11), QStringLiteral("old")) });
    const std::optional<Instant> updatedBefore = awaitTask(repository->lastUpdated(kProfile));

    // These 6000 programmes of one minute fill the hours from 0 to 100 before the stream fails. An
    // implementation that stores while it reads has to take all of that back.
    QList<EPGProgramme> partial;
    for (int i = 0; i < 6000; ++i)
        partial.append(programme(QStringLiteral("a"), at(0).addingSeconds(i * 60.0), at(0).addingSeconds(i * 60.0 + 60),
            QStringLiteral("new")));
    const std::exception_ptr failure
        = StartedTask<void>(repository->importProgrammes(kProfile,
                                FakeStreams::of(partial, FakeError::make(QStringLiteral("Guide abgebrochen")))))
              .failure();
    // The stream's own error must reach the caller with its message intact.
    QCOMPARE(messageOf(failure), QStringLiteral("Guide abgebrochen"));

    // The window runs to hour 200, well past the last partial programme at hour 100, so any
    // leftover would be seen.
    QCOMPARE(titles(awaitTask(repository->programmes(kProfile, { QStringLiteral("a") }, at(0), at(200)))),
        QStringList({ QStringLiteral("a old") }));
    // The time of the last update moves only with an import that succeeds; otherwise a failed one
    // would make an old guide look fresh.
    QCOMPARE(awaitTask(repository->lastUpdated(kProfile)), updatedBefore);
    // Search may be answered from a separate index, so it is checked for leftovers on its own.
    QVERIFY(awaitTask(repository->searchProgrammes(kProfile, QStringLiteral("new"), at(0), at(200), 30)).isEmpty());
}

void EPGRepositoryCases::emptyImportLeavesPreviousGuide()
{
    const auto repository = makeRepository();
    import(*repository, kProfile, { programme(QStringLiteral("a"), at(10), at(11), QStringLiteral("old")) });
    const std::optional<Instant> updatedBefore = awaitTask(repository->lastUpdated(kProfile));

    // The stream ends without an error but delivers nothing. The import must still fail, with the
    // noProgrammes case, instead of replacing the guide with an empty one.
    const std::exception_ptr failure
        = StartedTask<void>(repository->importProgrammes(kProfile, FakeStreams::of(QList<EPGProgramme>()))).failure();
    // Stays false for any other exception or case, so the check below accepts this one failure
    // only.
    bool empty = false;
    try {
        std::rethrow_exception(failure);
    } catch (const EmptyAnswerError &error) {
        empty = error.errorCase() == EmptyAnswerError::Case::noProgrammes;
    } catch (...) { }
    QVERIFY(empty);
    QCOMPARE(titles(awaitTask(repository->programmes(kProfile, { QStringLiteral("a") }, at(0), at(200)))),
        QStringList({ QStringLiteral("a old") }));
    QCOMPARE(awaitTask(repository->lastUpdated(kProfile)), updatedBefore);

    // A profile that never had a guide keeps having none.
    QVERIFY(StartedTask<void>(repository->importProgrammes(kOtherProfile, FakeStreams::of(QList<EPGProgramme>())))
                .failure());
    QVERIFY(!awaitTask(repository->lastUpdated(kOtherProfile)));
}

void EPGRepositoryCases::queryDuringImportAnswersFromPreviousImport()
{
    const auto repository = makeRepository();
    import(*repository, kProfile, { programme(QStringLiteral("a"), at(10), at(11), QStringLiteral("old")) });

    // Holds the stream back until open(), which keeps the import unfinished for as long as the
    // case needs.
    FakeStreams::Gate<EPGProgramme> gate;
    StartedTask<void> running(repository->importProgrammes(
        kProfile, gate.stream({ programme(QStringLiteral("a"), at(10), at(11), QStringLiteral("new")) })));
    // Gives the import a chance to get going before the query, so that the two really overlap.
    QCoreApplication::processEvents();
    QCOMPARE(describe(awaitTask(repository->nowNext(kProfile, { QStringLiteral("a") }, at(10, 30)))
                          .value(QStringLiteral("a"))
                          .now),
        QStringLiteral("old"));
    // Shows that the answer came while the import was still running; a query that waited for it
    // could not have returned with the gate closed.
    QVERIFY(!running.isDone());

    gate.open();
    running.result();
    QCOMPARE(describe(awaitTask(repository->nowNext(kProfile, { QStringLiteral("a") }, at(10, 30)))
                          .value(QStringLiteral("a"))
                          .now),
        QStringLiteral("new"));
    // Old and new share channel and times, so a count of one shows that the guide was replaced and
    // not added to.
    QCOMPARE(awaitTask(repository->programmes(kProfile, { QStringLiteral("a") }, at(0), at(24))).size(), 1);
}

void EPGRepositoryCases::secondImportWaitsForFirst()
{
    const auto repository = makeRepository();
    FakeStreams::Gate<EPGProgramme> gate;
    StartedTask<void> first(repository->importProgrammes(
        kProfile, gate.stream({ programme(QStringLiteral("a"), at(10), at(11), QStringLiteral("first")) })));
    QCoreApplication::processEvents();
    // This stream has no gate and could finish at once, so only the repository's own ordering can
    // hold the second import back.
    StartedTask<void> second(repository->importProgrammes(kProfile,
        FakeStreams::of<EPGProgramme>({ programme(QStringLiteral("a"), at(11), at(12), QStringLiteral("second")) })));
    // Several rounds of the event loop give the second import ample opportunity to overtake before
    // both are checked as unfinished.
    for (int i = 0; i < 10; ++i)
        QCoreApplication::processEvents();
    QVERIFY(!first.isDone());
    QVERIFY(!second.isDone());
    QVERIFY(!awaitTask(repository->lastUpdated(kProfile)));

    gate.open();
    // Waiting for the second import is enough: as imports of one profile run in the order they
    // were started, the first must be done by then.
    second.result();
    QVERIFY(first.isDone());
    first.result();
    // The two programmes occupy different hours, so a merged guide would show both titles. Only
    // "second" may remain, as the later import replaces everything the first stored.
    QCOMPARE(titles(awaitTask(repository->programmes(kProfile, { QStringLiteral("a") }, at(0), at(24)))),
        QStringList({ QStringLiteral("a second") }));
}

void EPGRepositoryCases::deleteAllAndProfilesAreSeparate()
{
    const auto repository = makeRepository();
    import(*repository, kProfile, { programme(QStringLiteral("a"), at(10), at(11), QStringLiteral("mine")) });
    import(*repository, kOtherProfile, { programme(QStringLiteral("a"), at(10), at(11), QStringLiteral("theirs")) });
    // Both profiles use the same channel id and the same hour, so the profile alone tells the
    // programmes apart.
    QCOMPARE(titles(awaitTask(repository->programmes(kOtherProfile, { QStringLiteral("a") }, at(0), at(24)))),
        QStringList({ QStringLiteral("a theirs") }));

    awaitTask(repository->deleteAll(kProfile));
    QVERIFY(awaitTask(repository->programmes(kProfile, { QStringLiteral("a") }, at(0), at(24))).isEmpty());
    QVERIFY(awaitTask(repository->nowNext(kProfile, { QStringLiteral("a") }, at(10))).isEmpty());
    QVERIFY(!awaitTask(repository->lastUpdated(kProfile)));
    // The delete must stop at its own profile: the other keeps its update time and is still found
    // by search, not only by a window query.
    QVERIFY(awaitTask(repository->lastUpdated(kOtherProfile)));
    QCOMPARE(
        awaitTask(repository->searchProgrammes(kOtherProfile, QStringLiteral("theirs"), at(0), at(24), 30)).size(), 1);
}
