/*
 * Checks that a credential store hands back exactly what was saved, keeps profiles apart, replaces
 * on a second save and tolerates a repeated delete. The cases reach the store only through
 * makeStore() and compare whole SourceCredentials values, so any field lost or altered in storage
 * fails them.
 */
#include "tests/support/CredentialStoreCases.h"

#include "tests/support/TestUrl.h"

#include <QtTest>

namespace {

SourceCredentials portal(const QString &password)
{
    return SourceCredentials::xtream(XtreamCredentials {
        url(QStringLiteral("http://portal.example.test:8080")), QStringLiteral("kunde"), password });
}

} // namespace

void CredentialStoreCases::credentialsPerProfile_data()
{
    QTest::addColumn<SourceCredentials>("credentials");
    // The quotes, the space and the umlaut must survive whatever encoding the store uses; the
    // playlist row does the same for a URL whose %20 and & must come back as they were.
    QTest::newRow("portal") << portal(QStringLiteral("geheim \"ü\""));
    QTest::newRow("playlist") << SourceCredentials::m3uURL(
        url(QStringLiteral("https://list.example.test/get.php?username=a&password=b%20c&type=m3u_plus")));
}

void CredentialStoreCases::credentialsPerProfile()
{
    QFETCH(SourceCredentials, credentials);
    const auto store = makeStore();
    const QUuid profile = QUuid::createUuid();
    const QUuid other = QUuid::createUuid();
    QVERIFY(!store->loadCredentials(profile));
    store->saveCredentials(credentials, profile);
    QCOMPARE(store->loadCredentials(profile), std::optional<SourceCredentials>(credentials));
    QVERIFY(!store->loadCredentials(other));
    store->deleteCredentials(profile);
}

void CredentialStoreCases::credentialsAreReplacedAndDeleted()
{
    const auto store = makeStore();
    const QUuid profile = QUuid::createUuid();
    const QUuid other = QUuid::createUuid();
    store->saveCredentials(portal(QStringLiteral("alt")), profile);
    store->saveCredentials(portal(QStringLiteral("anders")), other);
    // Saving again under the same profile must overwrite: "alt" is gone and "neu" is loaded, while
    // the other profile's entry stays as it was until its own delete.
    store->saveCredentials(portal(QStringLiteral("neu")), profile);
    QCOMPARE(store->loadCredentials(profile), std::optional<SourceCredentials>(portal(QStringLiteral("neu"))));

    store->deleteCredentials(profile);
    QVERIFY(!store->loadCredentials(profile));
    // Deleting what is not there is no error.
    store->deleteCredentials(profile);
    QCOMPARE(store->loadCredentials(other), std::optional<SourceCredentials>(portal(QStringLiteral("anders"))));
    store->deleteCredentials(other);
}
