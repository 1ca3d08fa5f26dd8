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
