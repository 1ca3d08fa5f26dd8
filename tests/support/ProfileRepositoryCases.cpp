/*
 * Checks the profile list and the resume state kept beside it for whatever repository the derived
 * class supplies. Cases add profiles, change them by adding the same id again, and compare the
 * list including its order. The resume state is stored per profile, one at a time, and its channel
 * id may come back in a different form from the one saved. Each case starts from its own empty
 * repository.
 */
#include "tests/support/ProfileRepositoryCases.h"

#include "Core/Rules/ContentIdentity.h"
#include "tests/support/ContractCaseSupport.h"
#include "tests/support/TaskWaiting.h"

#include <QtTest>

using namespace ContractCaseSupport;

namespace {

// Leaving out the fingerprint passes nullopt, which on an add means that the stored one is kept,
// not that it is erased.
Profile profile(
    const QString &uuid, const QString &name, ProfileKind kind, std::optional<QString> fingerprint = std::nullopt)
{
    return Profile { QUuid::fromString(uuid), name, kind, std::move(fingerprint) };
}

const QString kFirst = QStringLiteral("11111111-1111-4111-8111-111111111111");
const QString kSecond = QStringLiteral("22222222-2222-4222-8222-222222222222");
const QString kThird = QStringLiteral("33333333-3333-4333-8333-333333333333");

} // namespace

// Reading a resume state and deleting a profile must both work for an id that was never added.
void ProfileRepositoryCases::emptyAtFirst()
{
    const auto repository = makeRepository();
    QVERIFY(awaitTask(repository->profiles()).isEmpty());
    QVERIFY(!awaitTask(repository->liveResumeState(kProfile)));
    awaitTask(repository->deleteProfile(kProfile));
}

// Adding a known id is an update. Three profiles go in, then the first and third are added again,
// so both the fingerprint rule and the order can be read from one final list.
void ProfileRepositoryCases::addKeepsOrderAndUpdatesInPlace()
{
    const auto repository = makeRepository();
    awaitTask(
        repository->addProfile(profile(kFirst, QStringLiteral("Portal"), ProfileKind::xtream, QStringLiteral("fp-1"))));
    awaitTask(repository->addProfile(profile(kSecond, QStringLiteral("Liste"), ProfileKind::m3u)));
    awaitTask(
        repository->addProfile(profile(kThird, QStringLiteral("Dritte"), ProfileKind::m3u, QStringLiteral("fp-3"))));

    // Without a fingerprint the stored one stays; name and kind change; the place stays.
    awaitTask(repository->addProfile(profile(kFirst, QStringLiteral("Portal neu"), ProfileKind::m3u)));
    // A fingerprint replaces the stored one.
    awaitTask(
        repository->addProfile(profile(kThird, QStringLiteral("Dritte"), ProfileKind::m3u, QStringLiteral("fp-3b"))));

    // The first profile changed its name and kind but kept fp-1, the second never had a
    // fingerprint, and the third went from fp-3 to fp-3b. None moved to the end.
    QCOMPARE(awaitTask(repository->profiles()),
        QList<Profile>({ profile(kFirst, QStringLiteral("Portal neu"), ProfileKind::m3u, QStringLiteral("fp-1")),
            profile(kSecond, QStringLiteral("Liste"), ProfileKind::m3u),
            profile(kThird, QStringLiteral("Dritte"), ProfileKind::m3u, QStringLiteral("fp-3b")) }));
}

void ProfileRepositoryCases::deleteRemovesOnlyThatProfile()
{
    const auto repository = makeRepository();
    awaitTask(repository->addProfile(profile(kFirst, QStringLiteral("A"), ProfileKind::xtream)));
    awaitTask(repository->addProfile(profile(kSecond, QStringLiteral("B"), ProfileKind::m3u)));
    awaitTask(repository->deleteProfile(QUuid::fromString(kFirst)));
    // This id was never added; deleting it must leave the list alone and not fail.
    awaitTask(repository->deleteProfile(QUuid::fromString(kThird)));
    QCOMPARE(
        awaitTask(repository->profiles()), QList<Profile>({ profile(kSecond, QStringLiteral("B"), ProfileKind::m3u) }));
}

// Covers three rules in turn: no state before the first save, a later save replacing the earlier
// one, and conversion of the channel id.
void ProfileRepositoryCases::resumeStateIsReplacedAndMigrated()
{
    const auto repository = makeRepository();
    const QUuid first = QUuid::fromString(kFirst);
    const QUuid second = QUuid::fromString(kSecond);
    awaitTask(repository->addProfile(profile(kFirst, QStringLiteral("A"), ProfileKind::m3u)));
    awaitTask(repository->addProfile(profile(kSecond, QStringLiteral("B"), ProfileKind::m3u)));
    QVERIFY(!awaitTask(repository->liveResumeState(first)));

    const LiveResumeState shifted { QStringLiteral("m3u-abc"), Instant(1'700'000'100.5), Instant(1'700'000'200) };
    awaitTask(repository->saveLiveResumeState(shifted, first));
    QCOMPARE(awaitTask(repository->liveResumeState(first)), std::optional<LiveResumeState>(shifted));
    // The other profile exists but has no state, so this catches a state stored without regard to
    // the profile.
    QVERIFY(!awaitTask(repository->liveResumeState(second)));

    // The middle field is now empty. The comparison fails if a repository keeps the earlier time
    // when given none.
    const LiveResumeState live { QStringLiteral("m3u-def"), std::nullopt, Instant(1'700'000'300) };
    awaitTask(repository->saveLiveResumeState(live, first));
    QCOMPARE(awaitTask(repository->liveResumeState(first)), std::optional<LiveResumeState>(live));

    // An id kept in the form of an older version comes back in today's form.
    const QString address = QStringLiteral("http://example.test:8080/live/user/pass/42.ts");
    awaitTask(
        repository->saveLiveResumeState(LiveResumeState { address, std::nullopt, Instant(1'700'000'400) }, second));
    const std::optional<LiveResumeState> migrated = awaitTask(repository->liveResumeState(second));
    QVERIFY(migrated);
    QCOMPARE(migrated->channelID, ContentIdentity::migrateChannelID(address));
    // The comparison above would also pass if migrateChannelID returned the address unchanged; the
    // prefix shows that a conversion took place.
    QVERIFY(migrated->channelID.startsWith(QStringLiteral("m3u-")));
}
