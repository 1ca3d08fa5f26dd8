/*
 * Checks that the account record takes its values in declared order and that each field counts in
 * both equality and hash. One sample with every field filled serves as the reference; a table of
 * variants changes a single field at a time and must differ from it. Further tests cover equal
 * records under a seed and optionals that are absent rather than zero.
 */
#include "Core/Records/XtreamAccountInfo.h"

#include <QtTest>

namespace {

XtreamAccountInfo sample()
{
    // Initialised by position, so swapping two fields of the same type in the record would still
    // compile. The first test catches that by checking each field by name.
    return XtreamAccountInfo { QStringLiteral("alice"), QStringLiteral("Active"), Instant(1767225600.5), false,
        qint64(1), qint64(2), { QStringLiteral("m3u8"), QStringLiteral("ts") }, QStringLiteral("Europe/Zurich") };
}

}

class XtreamAccountInfoTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void memberwiseInitialiserKeepsDeclaredOrder()
    {
        const XtreamAccountInfo info = sample();
        QCOMPARE(info.username, QStringLiteral("alice"));
        QCOMPARE(info.status, QStringLiteral("Active"));
        QCOMPARE(info.expirationDate, std::optional<Instant>(Instant(1767225600.5)));
        QCOMPARE(info.isTrial, false);
        QCOMPARE(info.activeConnections, std::optional<qint64>(1));
        QCOMPARE(info.maxConnections, std::optional<qint64>(2));
        QCOMPARE(info.allowedOutputFormats, QStringList({ QStringLiteral("m3u8"), QStringLiteral("ts") }));
        QCOMPARE(info.serverTimeZone, std::optional<QString>(QStringLiteral("Europe/Zurich")));
    }

    // Each row starts from a fresh sample, so a difference can come only from the one field
    // changed. A new field in the record needs a row here.
    void everyFieldTakesPartInEquality_data()
    {
        QTest::addColumn<XtreamAccountInfo>("other");
        XtreamAccountInfo info = sample();
        info.username = QStringLiteral("Alice");
        QTest::newRow("username case") << info;
        info = sample();
        info.status = QStringLiteral("active");
        QTest::newRow("status case kept") << info;
        info = sample();
        info.expirationDate.reset();
        QTest::newRow("expiration absent") << info;
        info = sample();
        // Same whole second as the sample, .25 against .5, so dropping the fraction would make the
        // two equal.
        info.expirationDate = Instant(1767225600.25);
        QTest::newRow("expiration fraction") << info;
        info = sample();
        info.isTrial = true;
        QTest::newRow("trial") << info;
        info = sample();
        // Zero is a present value, distinct from both the sample's 1 and the absent value in the
        // next row.
        info.activeConnections = 0;
        QTest::newRow("active connections 0") << info;
        info = sample();
        info.activeConnections.reset();
        QTest::newRow("active connections absent") << info;
        info = sample();
        info.maxConnections.reset();
        QTest::newRow("max connections absent") << info;
        info = sample();
        info.allowedOutputFormats = { QStringLiteral("ts"), QStringLiteral("m3u8") };
        QTest::newRow("formats reordered") << info;
        info = sample();
        info.allowedOutputFormats.clear();
        QTest::newRow("formats empty") << info;
        info = sample();
        info.serverTimeZone.reset();
        QTest::newRow("time zone absent") << info;
        info = sample();
        // Assigning a QString leaves the optional engaged with empty text, unlike the reset just
        // before.
        info.serverTimeZone = QString();
        QTest::newRow("time zone empty") << info;
    }

    void everyFieldTakesPartInEquality()
    {
        QFETCH(XtreamAccountInfo, other);
        QVERIFY(!(sample() == other));
        QVERIFY(sample() != other);
        // Different values may in general share a hash, so this is stricter than a hash table
        // needs. It shows that the changed field reaches the hash at all.
        QVERIFY(qHash(sample()) != qHash(other));
    }

    void equalRecordsHashAlike()
    {
        XtreamAccountInfo copy = sample();
        QCOMPARE(copy, sample());
        // Equal records must agree for a given seed too, so both sides get the same one.
        QCOMPARE(qHash(copy, 7), qHash(sample(), 7));
        // A copy is independent of the value it came from.
        copy.allowedOutputFormats.append(QStringLiteral("rtmp"));
        QCOMPARE(sample().allowedOutputFormats.size(), 2);
    }

    void absentAndZeroHashApart()
    {
        XtreamAccountInfo absent = sample();
        // One record holds (absent, 0) and the other (0, absent). Hashing only the values present
        // would feed a single 0 for this pair of fields in both cases.
        absent.activeConnections.reset();
        absent.maxConnections = 0;
        XtreamAccountInfo zero = sample();
        zero.activeConnections = 0;
        zero.maxConnections.reset();
        // Without presence markers these two would feed the same sequence of values.
        QVERIFY(absent != zero);
        QVERIFY(qHash(absent) != qHash(zero));
    }
};

QTEST_GUILESS_MAIN(XtreamAccountInfoTest)
#include "XtreamAccountInfoTest.moc"
