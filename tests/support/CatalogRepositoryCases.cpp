/*
 * States what a CatalogRepository has to do, as test cases that each take a repository from
 * makeRepository(), fill it by importing a stream of channels and read it back through its
 * queries. Repository calls are tasks; most are awaited on the spot, while the cases on
 * overlapping imports keep a task running behind a gate and query in the meantime. Results are
 * mostly reduced to short strings such as "a=5", so one comparison covers identity, number and
 * order. An import replaces a profile's whole catalog, but numbers already stored for channels
 * that remain are kept.
 */
#include "tests/support/CatalogRepositoryCases.h"

#include "tests/support/ContractCaseSupport.h"
#include "tests/support/FakeError.h"
#include "tests/support/FakeStreams.h"
#include "tests/support/TaskWaiting.h"

#include <QtTest>

using namespace ContractCaseSupport;

namespace {

// Returns only when the import has finished, so the next query sees the new catalog. Cases about
// failing or overlapping imports call importChannels() themselves, because they need the task.
void import(CatalogRepository &repository, QUuid profile, QList<Channel> channels)
{
    awaitTask(repository.importChannels(profile, FakeStreams::of(std::move(channels))));
}

// Joins the groups in the repository's group order, with each group's channels by number. A group
// is read only up to 300 channels, and a channel listed in two groups appears twice.
QList<Channel> everyChannel(CatalogRepository &repository, QUuid profile)
{
    QList<Channel> result;
    for (const ChannelGroup &group : awaitTask(repository.groups(profile)))
        result += awaitTask(repository.channelsInGroup(profile, group.name, 300));
    return result;
}

// The figure here is the group's channel count, so "News=3" means three channels in News, not
// channel number 3.
QStringList groupList(const QList<ChannelGroup> &groups)
{
    QStringList result;
    for (const ChannelGroup &group : groups)
        result.append(group.name + QLatin1Char('=') + QString::number(group.channelCount));
    return result;
}

// Gives no value both for an unknown channel and for one without a number.
std::optional<qint64> numberOf(CatalogRepository &repository, const QString &id)
{
    const std::optional<Channel> found = awaitTask(repository.channel(id, kProfile));
    return found ? found->number : std::nullopt;
}

} // namespace

// A profile that was never imported is no error: lists come back empty and single lookups give no
// value. The missing date is what sets this state apart from a finished import of nothing.
void CatalogRepositoryCases::emptyBeforeFirstImport()
{
    const auto repository = makeRepository();
    QVERIFY(awaitTask(repository->groups(kProfile)).isEmpty());
    QVERIFY(awaitTask(repository->channelsInGroup(kProfile, QStringLiteral("News"), 300)).isEmpty());
    QVERIFY(!awaitTask(repository->channel(QStringLiteral("a"), kProfile)));
    QVERIFY(awaitTask(repository->epgChannelIDs(kProfile)).isEmpty());
    QVERIFY(awaitTask(repository->searchChannels(kProfile, QStringLiteral("a"), 30)).isEmpty());
    QVERIFY(awaitTask(repository->channelsWithIDs({ QStringLiteral("a") }, kProfile)).isEmpty());
    QVERIFY(!awaitTask(repository->lastUpdated(kProfile)));
    QVERIFY(!awaitTask(repository->channelWithNumber(1, kProfile)));
    QVERIFY(!awaitTask(repository->firstNumberedChannel(kProfile)));
    // Edits of a catalog that does not exist change nothing and are no failure.
    awaitTask(repository->setChannelNumber(3, QStringLiteral("a"), kProfile));
    awaitTask(repository->renumberByGroups({ QStringLiteral("News") }, kProfile));
    // Reads once more after the two edits, since either could have created an entry by mistake.
    QVERIFY(!awaitTask(repository->firstNumberedChannel(kProfile)));
}

// The stream mixes its groups on purpose, so grouping, group order and numbering can each be told
// from plain list order.
void CatalogRepositoryCases::importKeepsStreamOrderAndGroupOrder()
{
    const auto repository = makeRepository();
    const QList<Channel> channels { channel(QStringLiteral("n1"), QStringLiteral("News")),
        channel(QStringLiteral("s1"), QStringLiteral("Sport")), channel(QStringLiteral("n2"), QStringLiteral("News")),
        channel(QStringLiteral("f1"), QStringLiteral("Film")), channel(QStringLiteral("s2"), QStringLiteral("Sport")),
        channel(QStringLiteral("n3"), QStringLiteral("News")) };
    import(*repository, kProfile, channels);

    // Groups come in the order of their first channel: n1, s1, f1. Numbers count through the whole
    // stream and not within a group, so News holds positions 1, 3 and 6.
    QCOMPARE(groupList(awaitTask(repository->groups(kProfile))),
        QStringList({ QStringLiteral("News=3"), QStringLiteral("Sport=2"), QStringLiteral("Film=1") }));
    // Without source or stored numbers the channels are numbered in stream order.
    QCOMPARE(numbered(awaitTask(repository->channelsInGroup(kProfile, QStringLiteral("News"), 300))),
        QStringList({ QStringLiteral("n1=1"), QStringLiteral("n2=3"), QStringLiteral("n3=6") }));
    // Group names are matched exactly, including case; an unknown group gives an empty list and
    // not a failure.
    QVERIFY(awaitTask(repository->channelsInGroup(kProfile, QStringLiteral("news"), 300)).isEmpty());
    QVERIFY(awaitTask(repository->channelsInGroup(kProfile, QStringLiteral("Kids"), 300)).isEmpty());

    const std::optional<Channel> found = awaitTask(repository->channel(QStringLiteral("s2"), kProfile));
    QVERIFY(found);
    // s2 is the fifth channel of the stream and therefore gets number 5. Apart from the number,
    // and the source number that does not come back, the stored channel must equal the imported
    // one.
    Channel expected = channels[4];
    expected.number = 5;
    expected.sourceNumber.reset();
    QCOMPARE(*found, expected);
    // Channel ids are case-sensitive as well.
    QVERIFY(!awaitTask(repository->channel(QStringLiteral("S2"), kProfile)));
    QVERIFY(awaitTask(repository->lastUpdated(kProfile)));
}

// An empty stream that ends normally replaces the previous catalog. It is not taken as a reason to
// keep the old channels, and their numbers go with them.
void CatalogRepositoryCases::emptyStreamGivesEmptyCatalog()
{
    const auto repository = makeRepository();
    import(*repository, kProfile, { channel(QStringLiteral("a"), QStringLiteral("News")) });
    import(*repository, kProfile, {});
    QVERIFY(awaitTask(repository->groups(kProfile)).isEmpty());
    QVERIFY(!awaitTask(repository->channel(QStringLiteral("a"), kProfile)));
    QVERIFY(!awaitTask(repository->firstNumberedChannel(kProfile)));
    // A completed import, even of nothing, is a catalog with a date.
    QVERIFY(awaitTask(repository->lastUpdated(kProfile)));
}

void CatalogRepositoryCases::channelsInGroupCutsBeforeOrderingByNumber_data()
{
    QTest::addColumn<qint64>("limit");
    QTest::addColumn<QStringList>("expected");
    // Stream order a (5), b (3), c (1): the limit takes the first channels of the stream, and
    // only those are ordered by number.
    QTest::newRow("limit 1") << qint64(1) << QStringList { QStringLiteral("a=5") };
    // Cutting first keeps a and b, and ordering then puts b ahead. c stays out although it has the
    // lowest number; ordering before cutting would give c and b.
    QTest::newRow("limit 2") << qint64(2) << QStringList { QStringLiteral("b=3"), QStringLiteral("a=5") };
    QTest::newRow("limit 3") << qint64(3)
                             << QStringList { QStringLiteral("c=1"), QStringLiteral("b=3"), QStringLiteral("a=5") };
    QTest::newRow("limit 300") << qint64(300)
                               << QStringList { QStringLiteral("c=1"), QStringLiteral("b=3"), QStringLiteral("a=5") };
}

void CatalogRepositoryCases::channelsInGroupCutsBeforeOrderingByNumber()
{
    QFETCH(qint64, limit);
    QFETCH(QStringList, expected);
    // x comes first in the stream but belongs to another group, so the limit has to count channels
    // of the asked group only: with limit 1 the answer is a, not an empty list.
    const auto repository = makeRepository();
    import(*repository, kProfile,
        { channel(QStringLiteral("x"), QStringLiteral("Other"), 2),
            channel(QStringLiteral("a"), QStringLiteral("News"), 5),
            channel(QStringLiteral("b"), QStringLiteral("News"), 3),
            channel(QStringLiteral("c"), QStringLiteral("News"), 1) });
    QCOMPARE(numbered(awaitTask(repository->channelsInGroup(kProfile, QStringLiteral("News"), limit))), expected);
}

// Follows numbers over two imports. On the first there are no stored numbers, so source numbers
// lead; on the second the stored numbers take precedence.
void CatalogRepositoryCases::importNumbersFromStoredThenSourceThenFree()
{
    const auto repository = makeRepository();
    // First import: a source number taken twice counts once; the second channel joins those
    // without one, which get the lowest free numbers in stream order. An id met twice gets one number.
    import(*repository, kProfile,
        { channel(QStringLiteral("a"), QStringLiteral("News"), 5),
            channel(QStringLiteral("b"), QStringLiteral("News"), 5),
            channel(QStringLiteral("c"), QStringLiteral("News")),
            channel(QStringLiteral("a"), QStringLiteral("Sport"), 5) });
    // a takes 5 first, so b loses its claim and queues with c for the lowest free numbers, which
    // gives b 1 and c 2.
    QCOMPARE(numbered(awaitTask(repository->channelsInGroup(kProfile, QStringLiteral("News"), 300))),
        QStringList({ QStringLiteral("b=1"), QStringLiteral("c=2"), QStringLiteral("a=5") }));
    // The second entry for a lies in another group but shares the id, and so shows the same number
    // 5 there.
    QCOMPARE(numbered(awaitTask(repository->channelsInGroup(kProfile, QStringLiteral("Sport"), 300))),
        QStringList({ QStringLiteral("a=5") }));

    // A number set by hand is stored and survives the next import; a channel that is new gets one
    // above the highest kept number, even though lower ones are free; a channel that is gone
    // loses its number.
    awaitTask(repository->setChannelNumber(120, QStringLiteral("c"), kProfile));
    import(*repository, kProfile,
        { channel(QStringLiteral("a"), QStringLiteral("News"), 5), channel(QStringLiteral("c"), QStringLiteral("News")),
            channel(QStringLiteral("d"), QStringLiteral("News")) });
    // a keeps 5 and c keeps 120, so the highest kept number is 120 and d gets 121, although 1 to 4
    // are free.
    QCOMPARE(numbered(awaitTask(repository->channelsInGroup(kProfile, QStringLiteral("News"), 300))),
        QStringList({ QStringLiteral("a=5"), QStringLiteral("c=120"), QStringLiteral("d=121") }));
    QVERIFY(!awaitTask(repository->channel(QStringLiteral("b"), kProfile)));
    // b held 1 and has left; its number must not go on leading to a channel.
    QVERIFY(!awaitTask(repository->channelWithNumber(1, kProfile)));
}

// Each row asks for one edit and lists the numbers of all three channels afterwards, so a side
// effect on an uninvolved channel shows up too.
void CatalogRepositoryCases::setChannelNumber_data()
{
    QTest::addColumn<qint64>("number");
    QTest::addColumn<QString>("channelID");
    QTest::addColumn<QStringList>("expected");
    // Before: a=3, b=7, c=9.
    QTest::newRow("swap with the holder")
        << qint64(7) << QStringLiteral("a")
        << QStringList { QStringLiteral("a=7"), QStringLiteral("b=3"), QStringLiteral("c=9") };
    // Nobody holds 500, so a simply moves and b and c stay as they were.
    QTest::newRow("free number") << qint64(500) << QStringLiteral("a")
                                 << QStringList { QStringLiteral("a=500"), QStringLiteral("b=7"),
                                        QStringLiteral("c=9") };
    QTest::newRow("beyond four digits") << qint64(12000) << QStringLiteral("c")
                                        << QStringList { QStringLiteral("a=3"), QStringLiteral("b=7"),
                                               QStringLiteral("c=12000") };
    // Numbers start at 1. Zero and the negative value in the next row change nothing and raise no
    // failure.
    QTest::newRow("zero") << qint64(0) << QStringLiteral("a")
                          << QStringList { QStringLiteral("a=3"), QStringLiteral("b=7"), QStringLiteral("c=9") };
    QTest::newRow("negative") << qint64(-4) << QStringLiteral("a")
                              << QStringList { QStringLiteral("a=3"), QStringLiteral("b=7"), QStringLiteral("c=9") };
    // Here the holder and the channel being edited are the same one, so an exchange that first
    // clears the holder could leave a without a number.
    QTest::newRow("own number") << qint64(3) << QStringLiteral("a")
                                << QStringList { QStringLiteral("a=3"), QStringLiteral("b=7"), QStringLiteral("c=9") };
    // z does not exist but asks for the number b holds. The channel has to be found before
    // anything moves, otherwise b would lose 7 to nobody.
    QTest::newRow("unknown channel") << qint64(7) << QStringLiteral("z")
                                     << QStringList { QStringLiteral("a=3"), QStringLiteral("b=7"),
                                            QStringLiteral("c=9") };
}

void CatalogRepositoryCases::setChannelNumber()
{
    QFETCH(qint64, number);
    QFETCH(QString, channelID);
    QFETCH(QStringList, expected);
    const auto repository = makeRepository();
    import(*repository, kProfile,
        { channel(QStringLiteral("a"), QStringLiteral("News"), 3),
            channel(QStringLiteral("b"), QStringLiteral("News"), 7),
            channel(QStringLiteral("c"), QStringLiteral("News"), 9) });
    awaitTask(repository->setChannelNumber(number, channelID, kProfile));

    // A lost number is written as -1, so it appears in the comparison as "a=-1" beside the other
    // two channels.
    QStringList after;
    for (const QString &id : { QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c") })
        after.append(id + QLatin1Char('=') + QString::number(numberOf(*repository, id).value_or(-1)));
    QCOMPARE(after, expected);
    // The lookups by number follow the edit.
    for (const QString &entry : expected) {
        // Splits an entry such as "a=7" at the equals sign: number 7 must lead back to channel a.
        // A swap that updates only the channels and not the lookup by number fails here.
        const qint64 held = entry.section(QLatin1Char('='), 1).toLongLong();
        const std::optional<Channel> holder = awaitTask(repository->channelWithNumber(held, kProfile));
        QVERIFY(holder);
        QCOMPARE(holder->id, entry.section(QLatin1Char('='), 0, 0));
    }
}

// Expected lists are written in order of the new numbers, from 1 upwards with no gaps.
void CatalogRepositoryCases::renumberByGroups_data()
{
    QTest::addColumn<QStringList>("groupNames");
    QTest::addColumn<QStringList>("expected");
    // Groups in stream order Sport, Film, News. Sport holds s2 (4) and s1 (9); Film holds fb and
    // fa, numbered 2 and 3 by the import; News holds n1 (10) and n2 (1).
    const QStringList storedOrder { QStringLiteral("s2=1"), QStringLiteral("s1=2"), QStringLiteral("fb=3"),
        QStringLiteral("fa=4"), QStringLiteral("n2=5"), QStringLiteral("n1=6") };
    // News and Sport lead in the order given, and Film, which is not named, follows. Inside a
    // group the old numbers decide: n2 held 1 and n1 held 10, so n2 comes first.
    QTest::newRow("named groups first") << QStringList { QStringLiteral("News"), QStringLiteral("Sport") }
                                        << QStringList { QStringLiteral("n2=1"), QStringLiteral("n1=2"),
                                               QStringLiteral("s2=3"), QStringLiteral("s1=4"), QStringLiteral("fb=5"),
                                               QStringLiteral("fa=6") };
    // With no names the groups keep their stream order, so Sport takes 1 and 2, Film 3 and 4, News
    // 5 and 6.
    QTest::newRow("no names keeps group order") << QStringList {} << storedOrder;
    // Names match with case, so "news" does not move News to the front, and an unknown name uses
    // up no number.
    QTest::newRow("unknown and differently cased names are ignored")
        << QStringList { QStringLiteral("Kids"), QStringLiteral("news") } << storedOrder;
    // Naming one group only moves it to the front; the others keep their order relative to each
    // other.
    QTest::newRow("one group") << QStringList { QStringLiteral("Film") }
                               << QStringList { QStringLiteral("fb=1"), QStringLiteral("fa=2"), QStringLiteral("s2=3"),
                                      QStringLiteral("s1=4"), QStringLiteral("n2=5"), QStringLiteral("n1=6") };
}

// The old numbers run across the groups and against stream order inside Sport and News, so a
// result built from stream order alone would not match.
void CatalogRepositoryCases::renumberByGroups()
{
    QFETCH(QStringList, groupNames);
    QFETCH(QStringList, expected);
    const auto repository = makeRepository();
    import(*repository, kProfile,
        { channel(QStringLiteral("s1"), QStringLiteral("Sport"), 9),
            channel(QStringLiteral("fb"), QStringLiteral("Film")),
            channel(QStringLiteral("n1"), QStringLiteral("News"), 10),
            channel(QStringLiteral("s2"), QStringLiteral("Sport"), 4),
            channel(QStringLiteral("fa"), QStringLiteral("Film")),
            channel(QStringLiteral("n2"), QStringLiteral("News"), 1) });
    // Checks the starting point first. The source numbers 9, 10, 4 and 1 are taken, so the lowest
    // free ones are 2 for fb and 3 for fa.
    QCOMPARE(numbered(everyChannel(*repository, kProfile)),
        QStringList({ QStringLiteral("s2=4"), QStringLiteral("s1=9"), QStringLiteral("fb=2"), QStringLiteral("fa=3"),
            QStringLiteral("n2=1"), QStringLiteral("n1=10") }));

    awaitTask(repository->renumberByGroups(groupNames, kProfile));
    QStringList after;
    // Reads by number and not by group, which also tests the lookup after the change. A gap is
    // recorded as "none", so the comparison shows where it lies.
    for (qint64 number = 1; number <= expected.size(); ++number) {
        const std::optional<Channel> holder = awaitTask(repository->channelWithNumber(number, kProfile));
        after.append(holder ? holder->id + QLatin1Char('=') + QString::number(holder->number.value_or(-1))
                            : QStringLiteral("none"));
    }
    QCOMPARE(after, expected);
    // Six channels occupy 1 to 6, so 7 must have no holder.
    QVERIFY(!awaitTask(repository->channelWithNumber(expected.size() + 1, kProfile)));
}

// Stream order is a, b, c and number order b, c, a, so the first channel by number differs from
// the first of the stream.
void CatalogRepositoryCases::lookUpByNumber()
{
    const auto repository = makeRepository();
    import(*repository, kProfile,
        { channel(QStringLiteral("a"), QStringLiteral("News"), 40),
            channel(QStringLiteral("b"), QStringLiteral("News"), 3),
            channel(QStringLiteral("c"), QStringLiteral("Sport"), 8) });
    // The lowest number wins: b holds 3, although a with 40 comes first in the stream.
    const std::optional<Channel> first = awaitTask(repository->firstNumberedChannel(kProfile));
    QVERIFY(first);
    QCOMPARE(first->id, QStringLiteral("b"));
    QCOMPARE(first->number, std::optional<qint64>(3));
    const std::optional<Channel> eight = awaitTask(repository->channelWithNumber(8, kProfile));
    QVERIFY(eight);
    QCOMPARE(eight->id, QStringLiteral("c"));
    // The lookup is exact: 4 lies between the held numbers 3 and 8 and finds nothing, not the
    // nearest channel.
    QVERIFY(!awaitTask(repository->channelWithNumber(4, kProfile)));
    // Number 8 is held in the first profile only; numbers are never looked up across profiles.
    QVERIFY(!awaitTask(repository->channelWithNumber(8, kOtherProfile)));

    // The lowest number's channel left the catalog, so its number went with it.
    import(*repository, kProfile,
        { channel(QStringLiteral("a"), QStringLiteral("News"), 40),
            channel(QStringLiteral("c"), QStringLiteral("Sport"), 8) });
    const std::optional<Channel> afterwards = awaitTask(repository->firstNumberedChannel(kProfile));
    QVERIFY(afterwards);
    QCOMPARE(afterwards->id, QStringLiteral("c"));
}

void CatalogRepositoryCases::searchIgnoresCaseAndDiacritics_data()
{
    QTest::addColumn<QString>("query");
    QTest::addColumn<qint64>("limit");
    QTest::addColumn<QStringList>("expected");
    // The plain query has to find "ZÜRICH 1", "Radio Zürich" and "tele zurich" alike, in stream
    // order.
    QTest::newRow("plain finds capitals and accents") << QStringLiteral(
        "zurich") << qint64(30) << QStringList { QStringLiteral("z1"), QStringLiteral("z2"), QStringLiteral("z3") };
    // The other direction: the accented capitals must also find the name without an accent, so
    // query and name both have to be folded before they are compared.
    QTest::newRow("accented query") << QStringLiteral("ZÜRI") << qint64(30)
                                    << QStringList { QStringLiteral("z1"), QStringLiteral("z2"), QStringLiteral("z3") };
    // The limit counts matches and not channels looked through. b1 stands between z1 and z2 in the
    // stream but takes up no place.
    QTest::newRow("limit keeps stream order")
        << QStringLiteral("zurich") << qint64(2) << QStringList { QStringLiteral("z1"), QStringLiteral("z2") };
    // "erns" lies inside "Fernsehen", so a match may begin in the middle of a word.
    QTest::newRow("middle of a word") << QStringLiteral("erns") << qint64(30) << QStringList { QStringLiteral("b1") };
    // Three of the channels lie in the group Regional, yet none has the word in its name.
    QTest::newRow("group name is not searched") << QStringLiteral("regional") << qint64(30) << QStringList {};
}

void CatalogRepositoryCases::searchIgnoresCaseAndDiacritics()
{
    QFETCH(QString, query);
    QFETCH(qint64, limit);
    QFETCH(QStringList, expected);
    const auto repository = makeRepository();
    // Numbers run against stream order: a search answers in stream order all the same.
    import(*repository, kProfile,
        { channel(QStringLiteral("z1"), QStringLiteral("Regional"), 30, std::nullopt, QStringLiteral("ZÜRICH 1")),
            channel(
                QStringLiteral("b1"), QStringLiteral("Regional"), 20, std::nullopt, QStringLiteral("Fernsehen Bern")),
            channel(QStringLiteral("z2"), QStringLiteral("Regional"), 10, std::nullopt, QStringLiteral("Radio Zürich")),
            channel(QStringLiteral("z3"), QStringLiteral("News"), 5, std::nullopt, QStringLiteral("tele zurich")) });
    const QList<Channel> found = awaitTask(repository->searchChannels(kProfile, query, limit));
    QCOMPARE(ids(found), expected);
    // Search results carry their numbers just as group listings do, so a caller needs no second
    // lookup.
    for (const Channel &channel : found)
        QVERIFY(channel.number.has_value());
}

// Several channels may share a guide id, as a and c do, and a channel may have none, as d. Each
// guide id answers with one channel only.
void CatalogRepositoryCases::guideIDsAndFirstChannelPerGuideID()
{
    const auto repository = makeRepository();
    import(*repository, kProfile,
        { channel(QStringLiteral("a"), QStringLiteral("News"), std::nullopt, QStringLiteral("srf1.ch")),
            channel(QStringLiteral("b"), QStringLiteral("News"), std::nullopt, QStringLiteral("srf2.ch")),
            channel(QStringLiteral("c"), QStringLiteral("Sport"), std::nullopt, QStringLiteral("srf1.ch")),
            channel(QStringLiteral("d"), QStringLiteral("Sport")) });
    // The shared id is listed once, and d adds no empty entry.
    QCOMPARE(awaitTask(repository->epgChannelIDs(kProfile)),
        QSet<QString>({ QStringLiteral("srf1.ch"), QStringLiteral("srf2.ch") }));

    // channelsWithIDs() takes guide ids, not channel ids. Of the four asked for, the repeated one
    // counts once, none.ch is unknown and SRF2.ch differs in case from srf2.ch, so a single entry
    // remains.
    const QHash<QString, Channel> found = awaitTask(repository->channelsWithIDs(
        { QStringLiteral("srf1.ch"), QStringLiteral("srf1.ch"), QStringLiteral("none.ch"), QStringLiteral("SRF2.ch") },
        kProfile));
    QCOMPARE(found.size(), 1);
    // a and c both carry this guide id, and a wins because it comes first in the stream.
    QCOMPARE(found.value(QStringLiteral("srf1.ch")).id, QStringLiteral("a"));
    QCOMPARE(found.value(QStringLiteral("srf1.ch")).number, std::optional<qint64>(1));
}

// An import must take effect wholly or not at all: channels received before the stream fails may
// not become visible, nor disturb groups, numbers or the date.
void CatalogRepositoryCases::failedImportLeavesPreviousCatalog()
{
    const auto repository = makeRepository();
    import(*repository, kProfile,
        { channel(QStringLiteral("a"), QStringLiteral("News"), 7),
            channel(QStringLiteral("b"), QStringLiteral("Sport")) });
    // The state before the failure is recorded through the same queries that are used for the
    // comparison afterwards.
    const QList<ChannelGroup> groupsBefore = awaitTask(repository->groups(kProfile));
    const QList<Channel> channelsBefore = everyChannel(*repository, kProfile);
    const std::optional<Instant> updatedBefore = awaitTask(repository->lastUpdated(kProfile));

    // A long stream of 3000 channels in seven groups comes before the failure, so an import that
    // stored its channels piece by piece would leave plenty behind.
    QList<Channel> partial;
    for (int i = 0; i < 3000; ++i)
        partial.append(channel(QStringLiteral("new%1").arg(i), QStringLiteral("Group %1").arg(i % 7), i + 1));
    // failure() hands the exception over as a value, so the test can go on and examine the
    // repository. The message must arrive unchanged.
    const std::exception_ptr failure
        = StartedTask<void>(repository->importChannels(kProfile,
                                FakeStreams::of(partial, FakeError::make(QStringLiteral("Playlist abgebrochen")))))
              .failure();
    QCOMPARE(messageOf(failure), QStringLiteral("Playlist abgebrochen"));

    QCOMPARE(awaitTask(repository->groups(kProfile)), groupsBefore);
    QCOMPARE(everyChannel(*repository, kProfile), channelsBefore);
    // The date belongs to the last successful import; a failed attempt must not make the catalog
    // look fresh.
    QCOMPARE(awaitTask(repository->lastUpdated(kProfile)), updatedBefore);
    QVERIFY(!awaitTask(repository->channel(QStringLiteral("new0"), kProfile)));
    // The kept channel a is in the group News, but group names are not searched, so a hit could
    // come only from the failed import.
    QVERIFY(awaitTask(repository->searchChannels(kProfile, QStringLiteral("new"), 30)).isEmpty());
}

// A running import is invisible to queries. They answer from the previous catalog, without
// waiting, until the new one replaces it in a single step.
void CatalogRepositoryCases::queryDuringImportAnswersFromPreviousImport()
{
    const auto repository = makeRepository();
    import(*repository, kProfile, { channel(QStringLiteral("old"), QStringLiteral("Old"), 1) });

    // The gate holds the stream between its two lists: the import can take new1, then has to wait
    // for new2 until the gate opens.
    FakeStreams::Gate<Channel> gate;
    StartedTask<void> running(repository->importChannels(kProfile,
        gate.stream({ channel(QStringLiteral("new1"), QStringLiteral("New"), 1) },
            { channel(QStringLiteral("new2"), QStringLiteral("New"), 2) })));
    // Lets the import run up to the gate, so that the queries below really meet it halfway.
    QCoreApplication::processEvents();

    QCOMPARE(groupList(awaitTask(repository->groups(kProfile))), QStringList({ QStringLiteral("Old=1") }));
    QVERIFY(awaitTask(repository->channel(QStringLiteral("old"), kProfile)));
    QVERIFY(!awaitTask(repository->channel(QStringLiteral("new1"), kProfile)));
    QCOMPARE(awaitTask(repository->firstNumberedChannel(kProfile))->id, QStringLiteral("old"));
    // Confirms that the import was still running during the queries; had it finished or failed by
    // then, the checks above would say nothing about overlap.
    QVERIFY(!running.isDone());

    gate.open();
    running.result();
    // Both new channels appear together, and the old group is gone.
    QCOMPARE(groupList(awaitTask(repository->groups(kProfile))), QStringList({ QStringLiteral("New=2") }));
    QVERIFY(!awaitTask(repository->channel(QStringLiteral("old"), kProfile)));
    QCOMPARE(ids(awaitTask(repository->channelsInGroup(kProfile, QStringLiteral("New"), 300))),
        QStringList({ QStringLiteral("new1"), QStringLiteral("new2") }));
}

// A user may set a number while the catalog is being refreshed. The edit acts on the current
// catalog at once and has to survive the replacement.
void CatalogRepositoryCases::numberSetDuringImportCarriesOver()
{
    const auto repository = makeRepository();
    import(*repository, kProfile,
        { channel(QStringLiteral("a"), QStringLiteral("News"), 1),
            channel(QStringLiteral("b"), QStringLiteral("News"), 2) });

    FakeStreams::Gate<Channel> gate;
    StartedTask<void> running(repository->importChannels(kProfile,
        gate.stream({ channel(QStringLiteral("a"), QStringLiteral("News"), 1) },
            { channel(QStringLiteral("b"), QStringLiteral("News"), 2) })));
    // The import has already been given a with source number 1 when the number is changed, which
    // is the order that could lose the edit.
    QCoreApplication::processEvents();
    awaitTask(repository->setChannelNumber(50, QStringLiteral("a"), kProfile));
    QCOMPARE(numberOf(*repository, QStringLiteral("a")), std::optional<qint64>(50));

    gate.open();
    running.result();
    // a keeps 50, so the import cannot settle on the numbers that were stored when it started; it
    // has to respect those that hold when the new catalog takes over.
    QCOMPARE(numbered(awaitTask(repository->channelsInGroup(kProfile, QStringLiteral("News"), 300))),
        QStringList({ QStringLiteral("b=2"), QStringLiteral("a=50") }));
}

// Imports of one profile run one after the other in the order they were started, while another
// profile's import goes ahead.
void CatalogRepositoryCases::secondImportWaitsForFirst()
{
    const auto repository = makeRepository();
    import(*repository, kProfile, { channel(QStringLiteral("old"), QStringLiteral("Old")) });

    FakeStreams::Gate<Channel> gate;
    StartedTask<void> first(repository->importChannels(kProfile,
        gate.stream({ channel(QStringLiteral("first1"), QStringLiteral("First")) },
            { channel(QStringLiteral("first2"), QStringLiteral("First")) })));
    QCoreApplication::processEvents();
    // This stream has no gate and could finish immediately, so only the wait for the first import
    // holds it back.
    StartedTask<void> second(repository->importChannels(
        kProfile, FakeStreams::of<Channel>({ channel(QStringLiteral("second"), QStringLiteral("Second")) })));
    // Another profile's import does not wait for this one.
    import(*repository, kOtherProfile, { channel(QStringLiteral("other"), QStringLiteral("Other")) });
    // Gives the second import several turns of the event loop in which it could overtake. That it
    // is still unfinished afterwards is the proof of the order.
    for (int i = 0; i < 10; ++i)
        QCoreApplication::processEvents();

    QVERIFY(!first.isDone());
    QVERIFY(!second.isDone());
    QCOMPARE(groupList(awaitTask(repository->groups(kProfile))), QStringList({ QStringLiteral("Old=1") }));
    QCOMPARE(groupList(awaitTask(repository->groups(kOtherProfile))), QStringList({ QStringLiteral("Other=1") }));

    gate.open();
    // Only the second import is awaited; the first must have finished on the way, since the second
    // may not begin before it.
    second.result();
    QVERIFY(first.isDone());
    first.result();
    // Both completed, one after the other: the later one is current, whole.
    QCOMPARE(groupList(awaitTask(repository->groups(kProfile))), QStringList({ QStringLiteral("Second=1") }));
    QVERIFY(awaitTask(repository->channel(QStringLiteral("second"), kProfile)));
    // Nothing of the first import may be left mixed into the second one's catalog.
    QVERIFY(!awaitTask(repository->channel(QStringLiteral("first1"), kProfile)));
}

// Deleting has to remove the stored numbers too, not just the channels, or they would return with
// the next import.
void CatalogRepositoryCases::deleteAllForgetsCatalogAndNumbers()
{
    const auto repository = makeRepository();
    import(*repository, kProfile,
        { channel(QStringLiteral("a"), QStringLiteral("News")), channel(QStringLiteral("b"), QStringLiteral("News")) });
    awaitTask(repository->setChannelNumber(900, QStringLiteral("b"), kProfile));
    import(*repository, kOtherProfile, { channel(QStringLiteral("a"), QStringLiteral("News")) });

    awaitTask(repository->deleteAll(kProfile));
    QVERIFY(awaitTask(repository->groups(kProfile)).isEmpty());
    QVERIFY(!awaitTask(repository->lastUpdated(kProfile)));
    QVERIFY(!awaitTask(repository->channel(QStringLiteral("a"), kProfile)));
    // Both numbers are tried, the hand-set 900 of b and the 1 that a was given by the import.
    QVERIFY(!awaitTask(repository->channelWithNumber(900, kProfile)));
    QVERIFY(!awaitTask(repository->channelWithNumber(1, kProfile)));
    QVERIFY(!awaitTask(repository->firstNumberedChannel(kProfile)));
    // The other profile has a channel with the same id, so a deletion that went by channel id
    // alone would be noticed here.
    QVERIFY(awaitTask(repository->channel(QStringLiteral("a"), kOtherProfile)));

    // Numbered afresh: the hand-set number is gone.
    import(*repository, kProfile,
        { channel(QStringLiteral("b"), QStringLiteral("News")), channel(QStringLiteral("a"), QStringLiteral("News")) });
    // The stream order is reversed this time, so b gets 1 and a gets 2. Had the old numbers
    // survived, b would still hold 900 and a would hold 1.
    QCOMPARE(numbered(awaitTask(repository->channelsInGroup(kProfile, QStringLiteral("News"), 300))),
        QStringList({ QStringLiteral("b=1"), QStringLiteral("a=2") }));
}

// The other profile is asked with the very id and guide id that exist in the first one, so a query
// that left out the profile would find something.
void CatalogRepositoryCases::profilesAreSeparate()
{
    const auto repository = makeRepository();
    import(*repository, kProfile,
        { channel(QStringLiteral("a"), QStringLiteral("News"), std::nullopt, QStringLiteral("g")) });
    QVERIFY(awaitTask(repository->groups(kOtherProfile)).isEmpty());
    QVERIFY(!awaitTask(repository->channel(QStringLiteral("a"), kOtherProfile)));
    QVERIFY(awaitTask(repository->epgChannelIDs(kOtherProfile)).isEmpty());
    QVERIFY(awaitTask(repository->searchChannels(kOtherProfile, QStringLiteral("Channel"), 30)).isEmpty());
    QVERIFY(awaitTask(repository->channelsWithIDs({ QStringLiteral("g") }, kOtherProfile)).isEmpty());
    QVERIFY(!awaitTask(repository->lastUpdated(kOtherProfile)));
    QVERIFY(!awaitTask(repository->firstNumberedChannel(kOtherProfile)));
}
