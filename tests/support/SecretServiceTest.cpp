/*
 * Stores one password in the default keyring, reads it back, removes it and checks that it is
 * gone. The steps build on one another and share the same schema and attributes, by which
 * libsecret finds the item; a failed check ends the test there.
 */
#include "tests/support/SecretServiceCheck.h"

#include <QtTest>

#include <libsecret/secret.h>

// The keychain stores talk to the Secret Service through libsecret's synchronous calls; this
// proves the environment of the test run provides one before any store test depends on it.
class SecretServiceTest : public QObject
{
    Q_OBJECT

private:
    static const SecretSchema *schema()
    {
        // The flag makes libsecret match items by their attributes alone, without the schema name.
        static const SecretSchema s = { "ch.zuvo.ondivo.test", SECRET_SCHEMA_DONT_MATCH_NAME,
            {
                { "service", SECRET_SCHEMA_ATTRIBUTE_STRING },
                { "account", SECRET_SCHEMA_ATTRIBUTE_STRING },
                { nullptr, SECRET_SCHEMA_ATTRIBUTE_STRING },
            },
            0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr };
        return &s;
    }

private Q_SLOTS:
    void roundTrip()
    {
        ONDIVO_REQUIRE_SECRET_SERVICE();
        GError *error = nullptr;
        // An item with the same attributes is replaced, not duplicated, so one left by an earlier
        // run does not get in the way.
        const gboolean stored = secret_password_store_sync(schema(), SECRET_COLLECTION_DEFAULT, "ondivo test item",
            "geheim {\"a\":1}", nullptr, &error, "service", "ch.zuvo.ondivo.test", "account", "round-trip", nullptr);
        QVERIFY2(stored, error ? error->message : "");

        gchar *found = secret_password_lookup_sync(
            schema(), nullptr, &error, "service", "ch.zuvo.ondivo.test", "account", "round-trip", nullptr);
        // A lookup that finds nothing returns null without an error, so these two checks tell a
        // failed call from a missing item.
        QVERIFY2(error == nullptr, error ? error->message : "");
        QVERIFY(found != nullptr);
        QCOMPARE(QString::fromUtf8(found), QStringLiteral("geheim {\"a\":1}"));
        secret_password_free(found);

        QVERIFY(secret_password_clear_sync(
            schema(), nullptr, &error, "service", "ch.zuvo.ondivo.test", "account", "round-trip", nullptr));
        gchar *gone = secret_password_lookup_sync(
            schema(), nullptr, &error, "service", "ch.zuvo.ondivo.test", "account", "round-trip", nullptr);
        QVERIFY(gone == nullptr);
    }
};

QTEST_GUILESS_MAIN(SecretServiceTest)
#include "SecretServiceTest.moc"
