/*
 * Checks the Secret Service credential and PIN stores from two sides: through their own methods,
 * and through KeychainItems, which reads and writes the raw items beneath them. Two small classes
 * run shared case sets against the stores; KeychainStoreTest adds stored byte forms, corrupt and
 * older records, error comparison and an unreachable service. The PIN cases here share fixed
 * account names, so each clears its item at the end, while the credential cases use a random
 * profile. runKeychainStores chooses which classes run, and the missing-service case starts a
 * child process that enters it again with an environment variable set.
 */
#include "Data/Keychain/KeychainCredentialStore.h"
#include "Data/Keychain/KeychainError.h"
#include "Data/Keychain/KeychainItems.h"
#include "Data/Keychain/KeychainPINStore.h"
#include "tests/support/CredentialStoreCases.h"
#include "tests/support/PINStoreCases.h"
#include "tests/support/SecretServiceCheck.h"

#include <QCryptographicHash>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QtTest>

// Runs against the Secret Service of the test session (scripts/test starts one with a throwaway
// keyring). The services used here are the test's own, so a developer's real items are never
// touched.

namespace {

// Two separate services let a case prove that an item saved under one is not found under the
// other.
const QString kCredentialService = QStringLiteral("ch.zuvo.ondivo.test.credentials");
const QString kPINService = QStringLiteral("ch.zuvo.ondivo.test.parental");
// Set in the child process of the missing-service case.
const char *const kNoBusVariable = "ONDIVO_TEST_NO_SECRET_SERVICE";

// Only the password varies between callers. The address is a literal that has to parse, because
// the parse result is dereferenced without a check.
SourceCredentials portal(const QString &password)
{
    return SourceCredentials::xtream(XtreamCredentials {
        *Url::parse(QStringLiteral("http://portal.example.test:8080")), QStringLiteral("kunde"), password });
}

// Turns a thrown KeychainError into a value that can be compared; nullopt means the call returned
// normally. Other exception types pass through and fail the test. The error is returned as a copy,
// so it outlives the handler.
template <typename Call> std::optional<KeychainError> keychainError(Call call)
{
    try {
        call();
    } catch (const KeychainError &error) {
        return error;
    }
    return std::nullopt;
}

// Builds the older PIN record: one SHA-256 over the salt followed by the UTF-8 bytes of the PIN,
// with salt and digest in Base64. The order of the two addData calls is part of the format. The
// record has neither an algorithm nor an iterations field, which is how it differs from what
// setPIN writes today.
QByteArray legacyRecord(const QString &pin, const QByteArray &salt)
{
    QCryptographicHash hash(QCryptographicHash::Sha256);
    hash.addData(salt);
    hash.addData(pin.toUtf8());
    QJsonObject object;
    object.insert(QStringLiteral("salt"), QString::fromLatin1(salt.toBase64()));
    object.insert(QStringLiteral("hash"), QString::fromLatin1(hash.result().toBase64()));
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

} // namespace

class KeychainCredentialCasesTest : public CredentialStoreCases
{
    Q_OBJECT

protected:
    // Two stores made here name the same service, so they see the same items; a new object does
    // not mean an empty keyring.
    std::unique_ptr<CredentialStore> makeStore() override
    {
        return std::make_unique<KeychainCredentialStore>(kCredentialService);
    }
};

class KeychainPINCasesTest : public PINStoreCases
{
    Q_OBJECT

protected:
    std::unique_ptr<PINStore> makeStore() override { return std::make_unique<KeychainPINStore>(kPINService); }
};

class KeychainStoreTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Saves portal credentials first and a playlist second for one profile. The exact comparison
    // below then shows both the byte form and that the second save replaced the first instead of
    // merging with it.
    void credentialItemIsCompactJsonUnderTheUpperCaseProfileID()
    {
        KeychainCredentialStore store(kCredentialService);
        const QUuid profile = QUuid::createUuid();
        const auto playlist = SourceCredentials::m3uURL(*Url::parse(QStringLiteral("https://list.example.test/a.m3u")));
        store.saveCredentials(portal(QStringLiteral("alt")), profile);
        store.saveCredentials(playlist, profile);

        // QUuid prints lower-case hex digits, so the upper-case form has to be made here,
        // independently of the store's own account function.
        const QString account = profile.toString(QUuid::WithoutBraces).toUpper();
        QCOMPARE(KeychainCredentialStore::account(profile), account);
        // Compared as bytes, not as parsed JSON: an extra space or an unescaped change in the
        // address form would fail here.
        QCOMPARE(KeychainItems::find(kCredentialService, account),
            std::optional<QByteArray>("{\"m3uURL\":{\"_0\":\"https://list.example.test/a.m3u\"}}"));
        // The account lookup is case-sensitive, so an item saved under one spelling would be lost
        // to a reader that uses the other.
        QVERIFY(!KeychainItems::find(kCredentialService, account.toLower()));
        // The PIN's service never sees a profile's item.
        QVERIFY(!KeychainItems::find(kPINService, account));
        // A failed check above returns early and leaves the item behind; the random profile keeps
        // such a leftover from disturbing other cases.
        store.deleteCredentials(profile);
    }

    void passwordsSurviveUnchanged()
    {
        // The password mixes characters that JSON must escape (quote, backslash, tab) with
        // umlauts, braces and a character that takes two UTF-16 units, so a slip in escaping or in
        // UTF-8 conversion changes the loaded value.
        KeychainCredentialStore store(kCredentialService);
        const QUuid profile = QUuid::createUuid();
        const auto credentials = portal(QStringLiteral("a\"b\\c\u00e4\u00df\U0001F511 \t{}"));
        store.saveCredentials(credentials, profile);
        QCOMPARE(store.loadCredentials(profile), std::optional<SourceCredentials>(credentials));
        store.deleteCredentials(profile);
    }

    // Each row must be refused for a different reason. In "both cases" either half would be
    // readable alone, but together they do not say which credentials are meant. Several rows
    // contain "geheim", the word the test then looks for in the error texts.
    void corruptCredentialItems_data()
    {
        QTest::addColumn<QByteArray>("data");
        QTest::newRow("not json") << QByteArray("geheim");
        QTest::newRow("empty object") << QByteArray("{}");
        QTest::newRow("both cases") << QByteArray(
            "{\"m3uURL\":{\"_0\":\"https://a.test/x\"},\"xtream\":{\"_0\":{"
            "\"serverURL\":\"http://a.test\",\"username\":\"u\",\"password\":\"p\"}}}");
        QTest::newRow("portal without password")
            << QByteArray("{\"xtream\":{\"_0\":{\"serverURL\":\"http://a.test\",\"username\":\"geheim\"}}}");
        QTest::newRow("no _0") << QByteArray("{\"m3uURL\":{\"url\":\"https://a.test/x\"}}");
        QTest::newRow("bad address") << QByteArray("{\"m3uURL\":{\"_0\":\"::geheim\"}}");
        QTest::newRow("array") << QByteArray("[\"geheim\"]");
    }

    // Writes the bytes straight into the keychain, past the store's encoder, because
    // saveCredentials takes only well-formed credentials.
    void corruptCredentialItems()
    {
        QFETCH(QByteArray, data);
        KeychainCredentialStore store(kCredentialService);
        const QUuid profile = QUuid::createUuid();
        KeychainItems::replace(kCredentialService, KeychainCredentialStore::account(profile), data);

        const auto error = keychainError([&] { store.loadCredentials(profile); });
        // Has to come before the uses of error below: a failed QCOMPARE returns from the function,
        // so the optional is not dereferenced when nothing was thrown.
        QCOMPARE(error, std::optional<KeychainError>(KeychainError::corruptData()));
        // Stored data can hold a password, so neither the text for the user nor the one for
        // debugging may quote it.
        QVERIFY(!error->userMessage().contains(QStringLiteral("geheim")));
        QVERIFY(!error->debugDescription().contains(QStringLiteral("geheim")));
        // The store never removes an item on its own.
        QCOMPARE(KeychainItems::find(kCredentialService, KeychainCredentialStore::account(profile)),
            std::optional<QByteArray>(data));
        // Deleting has to work without decoding the item, or a corrupt one could not be cleared
        // this way.
        store.deleteCredentials(profile);
    }

    // The store writes compact JSON but must also read the same content with spaces in it, so the
    // reader may not rely on the exact bytes it would write itself.
    void playlistOnlyItemLoads()
    {
        KeychainCredentialStore store(kCredentialService);
        const QUuid profile = QUuid::createUuid();
        KeychainItems::replace(kCredentialService, KeychainCredentialStore::account(profile),
            "{ \"m3uURL\" : { \"_0\" : \"https://a.test/x.m3u\" } }");
        QCOMPARE(store.loadCredentials(profile),
            std::optional<SourceCredentials>(
                SourceCredentials::m3uURL(*Url::parse(QStringLiteral("https://a.test/x.m3u")))));
        store.deleteCredentials(profile);
    }

    // Sets the same PIN twice and compares the two raw records. Equal PINs must not give equal
    // items, or the stored data would show when a PIN was reused.
    void pinItemHoldsASlowSaltedDigest()
    {
        KeychainPINStore store(kPINService);
        store.setPIN(QStringLiteral("1234"));
        // The account name is fixed, as there is one PIN per service. The dereference relies on
        // setPIN having stored the item.
        const QByteArray first = *KeychainItems::find(kPINService, QStringLiteral("parental-pin"));
        store.setPIN(QStringLiteral("1234"));
        const QByteArray second = *KeychainItems::find(kPINService, QStringLiteral("parental-pin"));
        QVERIFY(store.verifyPIN(QStringLiteral("1234")));

        const QJsonObject record = QJsonDocument::fromJson(second).object();
        QVERIFY(!second.contains("1234"));
        QCOMPARE(record.value(QStringLiteral("algorithm")).toString(), QStringLiteral("pbkdf2-sha256"));
        // A lower bound, so the count can be raised without changing this test. Because the count
        // is stored in the record, records written with another count can still be checked.
        QVERIFY(record.value(QStringLiteral("iterations")).toInt() >= 200000);
        const QByteArray salt = QByteArray::fromBase64(record.value(QStringLiteral("salt")).toString().toLatin1());
        // Base64 turns each started group of 3 bytes into 4 characters: 16 bytes make 6 groups and
        // 24 characters, and a 32-byte digest makes 11 groups and 44 characters.
        QCOMPARE(record.value(QStringLiteral("salt")).toString().size(), 24);
        QCOMPARE(record.value(QStringLiteral("hash")).toString().size(), 44);
        QCOMPARE(salt.size(), 16);
        // A new salt at every set, so the same PIN gives a new digest.
        QVERIFY(QJsonDocument::fromJson(first).object().value(QStringLiteral("salt"))
            != record.value(QStringLiteral("salt")));
        QVERIFY(QJsonDocument::fromJson(first).object().value(QStringLiteral("hash"))
            != record.value(QStringLiteral("hash")));
        // The digest is PBKDF2-HMAC-SHA256 (RFC 7914 test vector), not a plain hash.
        QCOMPARE(KeychainPINStore::hashPIN(QStringLiteral("passwd"), "salt", 1).toHex(),
            QByteArray("55ac046e56e3089fec1691c22544b605f94185216dde0465e68b9d57c20dacbc"));
        store.removePIN();
    }

    // Pairs a PIN with near misses that must all be refused.
    void pinMatchesExactlyItsText_data()
    {
        QTest::addColumn<QString>("pin");
        QTest::addColumn<QStringList>("others");
        // Spaces are not trimmed, and "815" must differ from "0815", so the PIN is compared as
        // text and not as a number.
        QTest::newRow("digits") << QStringLiteral("0815")
                                << QStringList { QStringLiteral(" 0815"), QStringLiteral("0815 "),
                                       QStringLiteral("815"), QString() };
        // An empty PIN counts as a set PIN: hasPIN must be true for it, and it must not match a
        // space or a zero.
        QTest::newRow("empty") << QString() << QStringList { QStringLiteral(" "), QStringLiteral("0") };
        // The second near miss ends in e plus a combining accent and looks the same as the PIN's
        // last letter. It must not match, so no Unicode normalisation takes place before hashing.
        QTest::newRow("non-ASCII") << QStringLiteral("gr\u00fcn\u00e9")
                                   << QStringList { QStringLiteral("grune"), QStringLiteral("gr\u00fcne\u0301") };
    }

    void pinMatchesExactlyItsText()
    {
        QFETCH(QString, pin);
        QFETCH(QStringList, others);
        KeychainPINStore store(kPINService);
        store.setPIN(pin);
        QVERIFY(store.hasPIN());
        QVERIFY(store.verifyPIN(pin));
        for (const QString &other : others)
            QVERIFY2(!store.verifyPIN(other), qPrintable(other));
        store.removePIN();
    }

    // A record without an algorithm field is still checked with the single SHA-256. The new form
    // appears once setPIN is called with the same PIN, which the algorithm field then shows.
    void olderPINFormIsVerifiedAndReplaced()
    {
        KeychainPINStore store(kPINService);
        const QByteArray salt = QByteArray::fromHex("00112233445566778899aabbccddeeff");
        KeychainItems::replace(kPINService, QStringLiteral("parental-pin"), legacyRecord(QStringLiteral("4711"), salt));
        QVERIFY(store.hasPIN());
        QVERIFY(store.verifyPIN(QStringLiteral("4711")));
        // Shows that the older path really compares digests and does not accept whatever it is
        // given.
        QVERIFY(!store.verifyPIN(QStringLiteral("4712")));

        store.setPIN(QStringLiteral("4711"));
        const QJsonObject record
            = QJsonDocument::fromJson(*KeychainItems::find(kPINService, QStringLiteral("parental-pin"))).object();
        QCOMPARE(record.value(QStringLiteral("algorithm")).toString(), QStringLiteral("pbkdf2-sha256"));
        QVERIFY(store.verifyPIN(QStringLiteral("4711")));
        store.removePIN();
    }

    // Builds a valid older record for PIN "1" and shortens its digest from 32 to 31 bytes. The
    // record still parses, so hasPIN is true and verifyPIN must answer false instead of throwing.
    void storedHashOfAnotherLengthNeverVerifies()
    {
        KeychainPINStore store(kPINService);
        // A truncated digest would match a prefix comparison; the length must count.
        const QByteArray salt(16, 'x');
        QJsonObject record = QJsonDocument::fromJson(legacyRecord(QStringLiteral("1"), salt)).object();
        const QByteArray full = QByteArray::fromBase64(record.value(QStringLiteral("hash")).toString().toLatin1());
        // The cut is made on the decoded bytes and encoded again, so the Base64 text stays
        // well-formed and only the length is wrong.
        record.insert(QStringLiteral("hash"), QString::fromLatin1(full.left(31).toBase64()));
        KeychainItems::replace(kPINService, QStringLiteral("parental-pin"), QJsonDocument(record).toJson());
        QVERIFY(store.hasPIN());
        QVERIFY(!store.verifyPIN(QStringLiteral("1")));
        store.removePIN();
    }

    // Rows cover a missing or undecodable field and contradictions between fields. Iterations
    // without an algorithm fit neither the older form, which has no such field, nor the newer one,
    // which names its algorithm.
    void corruptPINItems_data()
    {
        QTest::addColumn<QByteArray>("data");
        QTest::newRow("not json") << QByteArray("1234");
        QTest::newRow("no hash") << QByteArray("{\"salt\":\"AAAAAAAAAAAAAAAAAAAAAA==\"}");
        QTest::newRow("no salt") << QByteArray("{\"hash\":\"AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA=\"}");
        QTest::newRow("bad base64") << QByteArray("{\"salt\":\"%%%\",\"hash\":\"AAAA\"}");
        QTest::newRow("unknown algorithm")
            << QByteArray("{\"salt\":\"AAAA\",\"hash\":\"AAAA\",\"algorithm\":\"md5\",\"iterations\":1}");
        QTest::newRow("zero iterations") << QByteArray(
            "{\"salt\":\"AAAA\",\"hash\":\"AAAA\",\"algorithm\":\"pbkdf2-sha256\",\"iterations\":0}");
        QTest::newRow("iterations without algorithm")
            << QByteArray("{\"salt\":\"AAAA\",\"hash\":\"AAAA\",\"iterations\":5}");
    }

    void corruptPINItems()
    {
        QFETCH(QByteArray, data);
        KeychainPINStore store(kPINService);
        KeychainItems::replace(kPINService, QStringLiteral("parental-pin"), data);
        // hasPIN has to report the corruption too; a plain false would look the same as no PIN
        // having been set.
        QCOMPARE(keychainError([&] { store.hasPIN(); }), std::optional<KeychainError>(KeychainError::corruptData()));
        QCOMPARE(keychainError([&] { store.verifyPIN(QStringLiteral("1234")); }),
            std::optional<KeychainError>(KeychainError::corruptData()));
        // setPIN mends a corrupt item.
        store.setPIN(QStringLiteral("1234"));
        QVERIFY(store.verifyPIN(QStringLiteral("1234")));
        store.removePIN();
    }

    // The count must be a whole number of at least zero. The lock-out end is optional and, when
    // present, a number of seconds since 1970 that may have a fraction.
    void attemptItemForm_data()
    {
        QTest::addColumn<QByteArray>("data");
        QTest::addColumn<bool>("readable");
        QTest::newRow("count only") << QByteArray("{\"failedAttempts\":2}") << true;
        QTest::newRow("with lock-out") << QByteArray("{\"failedAttempts\":0,\"lockoutUntil\":1700000060.5}") << true;
        QTest::newRow("not json") << QByteArray("2") << false;
        QTest::newRow("no count") << QByteArray("{\"lockoutUntil\":1}") << false;
        QTest::newRow("negative count") << QByteArray("{\"failedAttempts\":-1}") << false;
        QTest::newRow("fraction") << QByteArray("{\"failedAttempts\":1.5}") << false;
        QTest::newRow("end as text") << QByteArray("{\"failedAttempts\":1,\"lockoutUntil\":\"bald\"}") << false;
    }

    // Each row overwrites the attempts item directly and reads it through the store, then writes
    // through the store and looks at the raw item. Both directions of the format are covered that
    // way.
    void attemptItemForm()
    {
        QFETCH(QByteArray, data);
        QFETCH(bool, readable);
        KeychainPINStore store(kPINService);
        KeychainItems::replace(kPINService, QStringLiteral("parental-attempts"), data);
        const auto error = keychainError([&] { store.attempts(); });
        // A readable row must give no error at all, hence nullopt as the expected value.
        QCOMPARE(error, readable ? std::nullopt : std::optional<KeychainError>(KeychainError::corruptData()));
        // A write mends it, in the same form.
        const PINAttempts written { 1, Instant(1'700'000'060.5) };
        store.setAttempts(written);
        QCOMPARE(store.attempts(), written);
        // Compared as parsed documents, so key order and spacing are free here. The half second is
        // exact in binary, so it comes back unchanged.
        QCOMPARE(QJsonDocument::fromJson(*KeychainItems::find(kPINService, QStringLiteral("parental-attempts"))),
            QJsonDocument::fromJson("{\"failedAttempts\":1,\"lockoutUntil\":1700000060.5}"));
        // The attempts have their own account, so they are removed by name here.
        KeychainItems::remove(kPINService, QStringLiteral("parental-attempts"));
    }

    void errorsCompareByCaseAndStatus()
    {
        QCOMPARE(KeychainError::unexpectedStatus(5), KeychainError::unexpectedStatus(5));
        QVERIFY(!(KeychainError::unexpectedStatus(5) == KeychainError::unexpectedStatus(6)));
        // Guards against comparing the status number without looking at the case.
        QVERIFY(!(KeychainError::unexpectedStatus(0) == KeychainError::corruptData()));
        QCOMPARE(KeychainError::corruptData(), KeychainError::corruptData());
    }

    // Without a Secret Service nothing falls back to a file: every call fails with the keychain's
    // error. The stores run in a child process whose session bus does not exist, because libsecret
    // keeps its first connection for the life of the process.
    void storesFailWithoutService()
    {
        // The parent takes this branch, starts the binary again and judges the child's result. The
        // child finds the variable set, skips the branch and makes the real calls.
        if (!qEnvironmentVariableIsSet(kNoBusVariable)) {
            QProcess child;
            QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
            environment.insert(QString::fromLatin1(kNoBusVariable), QStringLiteral("1"));
            environment.insert(
                QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), QStringLiteral("unix:path=/nonexistent/ondivo-no-bus"));
            environment.remove(QStringLiteral("DISPLAY"));
            child.setProcessEnvironment(environment);
            // One channel for both outputs, so a failure message shows everything the child
            // printed, in order.
            child.setProcessChannelMode(QProcess::MergedChannels);
            // The first argument is the name registered at the end of these tests, the second
            // limits the run to this one function.
            child.start(QCoreApplication::applicationFilePath(),
                { QStringLiteral("KeychainStoreTest"), QStringLiteral("storesFailWithoutService") });
            QVERIFY(child.waitForFinished(120000));
            const QByteArray output = child.readAll();
            QVERIFY2(child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0, output.constData());
            // An exit code of zero alone would also fit a run in which this case was never
            // executed, so its PASS line is required as well.
            QVERIFY2(output.contains("PASS   : KeychainStoreTest::storesFailWithoutService"), output.constData());
            return;
        }

        KeychainCredentialStore credentials(kCredentialService);
        KeychainPINStore pins(kPINService);
        const QUuid profile = QUuid::createUuid();
        // All seven calls run before the first check, each with its own catch, so the later ones
        // are tried whatever the earlier ones do.
        const QList<std::optional<KeychainError>> errors {
            keychainError([&] { credentials.saveCredentials(portal(QStringLiteral("geheim")), profile); }),
            keychainError([&] { credentials.loadCredentials(profile); }),
            keychainError([&] { credentials.deleteCredentials(profile); }),
            keychainError([&] { pins.setPIN(QStringLiteral("1234")); }),
            keychainError([&] { pins.hasPIN(); }),
            keychainError([&] { pins.verifyPIN(QStringLiteral("1234")); }),
            keychainError([&] { pins.removePIN(); }),
        };
        for (const auto &error : errors) {
            // Must stand first in the loop, because the lines after it dereference the error.
            QVERIFY(error);
            QCOMPARE(error->errorCase(), KeychainError::Case::unexpectedStatus);
            QVERIFY(error->userMessage().startsWith(QStringLiteral("Der Schlüsselbund ist nicht erreichbar")));
            QVERIFY(!error->userMessage().contains(QStringLiteral("geheim")));
        }
    }
};

// Adds up the failures of the classes it runs and returns the sum as the exit code, so zero means
// that nothing failed.
static int runKeychainStores(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    int failed = 0;
    // Taking an rvalue lets a caller pass a temporary test object, which lives until qExec has
    // returned.
    const auto run = [&](QObject &&test) { failed += QTest::qExec(&test, argc, argv); };
    // The child of the missing-service case runs only that case.
    if (!qEnvironmentVariableIsSet(kNoBusVariable)) {
        // Without a usable service the run ends before any class starts: with 1 where the service
        // is required, otherwise with 0 and a SKIP line on stderr.
        if (const std::optional<QString> missing = SecretServiceCheck::missing()) {
            const bool required = SecretServiceCheck::required();
            std::fprintf(stderr, "%s: %s\n", required ? "FAIL" : "SKIP", qPrintable(*missing));
            return required ? 1 : 0;
        }
        run(KeychainCredentialCasesTest());
        run(KeychainPINCasesTest());
    }
    run(KeychainStoreTest());
    return failed;
}
// Initialising this constant is what registers the runner, before main begins. Its value is not
// needed afterwards.
[[maybe_unused]] static const bool keychainStoresRegistered
    = TestRegistry::add("KeychainStoreTest", &runKeychainStores);

#include "KeychainStoreTest.moc"
