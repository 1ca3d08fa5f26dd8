/*
 * Takes one store from no active profile through two different ids and back, reading it after each
 * step: a second id must replace the first, and nullopt must remove it.
 */
#include "tests/support/ActiveProfileStoreCases.h"

#include <QtTest>

void ActiveProfileStoreCases::activeProfileIsSetAndCleared()
{
    const auto store = makeStore();
    store->setActiveProfileID(std::nullopt);
    QVERIFY(!store->activeProfileID());
    const QUuid first = QUuid::createUuid();
    const QUuid second = QUuid::createUuid();
    store->setActiveProfileID(first);
    QCOMPARE(store->activeProfileID(), std::optional<QUuid>(first));
    store->setActiveProfileID(second);
    QCOMPARE(store->activeProfileID(), std::optional<QUuid>(second));
    store->setActiveProfileID(std::nullopt);
    QVERIFY(!store->activeProfileID());
}
