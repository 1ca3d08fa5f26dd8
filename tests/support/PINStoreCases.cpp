/*
 * Checks a PIN store through its public calls alone: a PIN is set, verified, replaced and removed,
 * and the attempt record must live independently of it. Each case makes its own store but first
 * puts it into a known state, since the storage behind it may hold earlier values.
 */
#include "tests/support/PINStoreCases.h"

#include <QtTest>

void PINStoreCases::pinIsSetVerifiedAndRemoved()
{
    const auto store = makeStore();
    store->removePIN();
    QVERIFY(!store->hasPIN());
    QVERIFY(!store->verifyPIN(QStringLiteral("1234")));
    QVERIFY(!store->verifyPIN(QString()));

    store->setPIN(QStringLiteral("1234"));
    QVERIFY(store->hasPIN());
    QVERIFY(store->verifyPIN(QStringLiteral("1234")));
    // Starts with the right PIN, so comparing only a prefix would wrongly accept it.
    QVERIFY(!store->verifyPIN(QStringLiteral("12345")));
    QVERIFY(!store->verifyPIN(QStringLiteral("4321")));

    store->setPIN(QStringLiteral("908172"));
    QVERIFY(!store->verifyPIN(QStringLiteral("1234")));
    QVERIFY(store->verifyPIN(QStringLiteral("908172")));

    store->removePIN();
    QVERIFY(!store->hasPIN());
    QVERIFY(!store->verifyPIN(QStringLiteral("908172")));
    // Removing when none is set is no error.
    store->removePIN();
}

void PINStoreCases::attemptsAreKeptApartFromThePIN()
{
    const auto store = makeStore();
    store->setAttempts(PINAttempts());
    QCOMPARE(store->attempts(), PINAttempts());

    const PINAttempts counted { 3, Instant(1'700'000'060.25) };
    store->setPIN(QStringLiteral("1234"));
    store->setAttempts(counted);
    QCOMPARE(store->attempts(), counted);
    // Neither a new PIN nor removing it gives fresh tries.
    store->setPIN(QStringLiteral("5678"));
    store->removePIN();
    QCOMPARE(store->attempts(), counted);
    QVERIFY(!store->hasPIN());

    store->setAttempts(PINAttempts { 0, std::nullopt });
    // A count of 0 without a time reads back equal to a default record.
    QCOMPARE(store->attempts(), PINAttempts());
}
