#include "Player/Contract/MediaTrack.h"
#include "Player/Contract/PlaybackEvent.h"
#include "Player/Contract/PlaybackRequest.h"
#include "Player/Contract/PlayerAspect.h"
#include "Player/Controller/ReconnectPolicy.h"

#include <QtTest>

namespace {

Url url(const char *text)
{
    return *Url::parse(QString::fromUtf8(text));
}

PlaybackRequest request(const char *address, std::optional<double> startPosition)
{
    PlaybackRequest value;
    value.url = url(address);
    value.startPosition = startPosition;
    return value;
}

} // namespace

class PlaybackValuesTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void requestEquality_data()
    {
        QTest::addColumn<PlaybackRequest>("a");
        QTest::addColumn<PlaybackRequest>("b");
        QTest::addColumn<bool>("equal");
        const char *address = "http://tv.example/live/1.ts";
        QTest::newRow("both absent") << request(address, std::nullopt) << request(address, std::nullopt) << true;
        QTest::newRow("absent is not 0") << request(address, std::nullopt) << request(address, 0.0) << false;
        QTest::newRow("same position") << request(address, 12.5) << request(address, 12.5) << true;
        QTest::newRow("other position") << request(address, 12.5) << request(address, 12.0) << false;
        QTest::newRow("zero and minus zero") << request(address, 0.0) << request(address, -0.0) << true;
        QTest::newRow("address text differs")
            << request("http://TV.example/live/1.ts", std::nullopt) << request(address, std::nullopt) << false;
    }

    void requestEquality()
    {
        QFETCH(PlaybackRequest, a);
        QFETCH(PlaybackRequest, b);
        QFETCH(bool, equal);
        QCOMPARE(a == b, equal);
        if (equal)
            QCOMPARE(qHash(a), qHash(b));
    }

    void trackSelectionIsPartOfTheValue()
    {
        const MediaTrack selected(2, QStringLiteral("Deutsch"), true);
        const MediaTrack unselected(2, QStringLiteral("Deutsch"), false);
        QVERIFY(selected != unselected);
        QVERIFY(qHash(selected) != qHash(unselected));
        QCOMPARE(selected, MediaTrack(2, QStringLiteral("Deutsch"), true));
        QCOMPARE(qHash(selected), qHash(MediaTrack(2, QStringLiteral("Deutsch"), true)));

        // A list whose selection moved is another list.
        const QList<MediaTrack> before { MediaTrack(0, QStringLiteral("Deutsch"), true),
            MediaTrack(1, QStringLiteral("English"), false) };
        const QList<MediaTrack> after { MediaTrack(0, QStringLiteral("Deutsch"), false),
            MediaTrack(1, QStringLiteral("English"), true) };
        QVERIFY(before != after);
    }

    void eventEquality()
    {
        const QString message = QStringLiteral("Wiedergabefehler (VLC)");
        QCOMPARE(PlaybackEvent::failed(message), PlaybackEvent::failed(message));
        QVERIFY(PlaybackEvent::failed(message) != PlaybackEvent::failed(QStringLiteral("Stream beendet")));
        QVERIFY(PlaybackEvent::progress(10, 100) != PlaybackEvent::checkpoint(10, 100));
        QCOMPARE(PlaybackEvent::progress(10, 100), PlaybackEvent::progress(10, 100));
        QVERIFY(PlaybackEvent::progress(10, 100) != PlaybackEvent::progress(10, 90));
        QVERIFY(PlaybackEvent::buffering() != PlaybackEvent::playing());
        QVERIFY(qHash(PlaybackEvent::progress(10, 100)) != qHash(PlaybackEvent::checkpoint(10, 100)));

        // The generation routes a report; it does not make it another event.
        const PlaybackEvent late = PlaybackEvent::playing().withGeneration(7);
        QCOMPARE(late.generation(), quint64(7));
        QCOMPARE(late, PlaybackEvent::playing(3));
        QCOMPARE(qHash(late), qHash(PlaybackEvent::playing(3)));
    }

    void aspectStartsAtFit()
    {
        QCOMPARE(PlayerAspect().value(), PlayerAspect::fit);
        QVERIFY(PlayerAspect(PlayerAspect::fit) != PlayerAspect(PlayerAspect::fill));
        QVERIFY(qHash(PlayerAspect(PlayerAspect::fit)) != qHash(PlayerAspect(PlayerAspect::fill)));
    }

    void policyDelay_data()
    {
        QTest::addColumn<int>("maxAttempts");
        QTest::addColumn<int>("attempt");
        QTest::addColumn<double>("delay");
        // -1 stands for no delay.
        QTest::newRow("first") << 2 << 1 << 6.0;
        QTest::newRow("second doubles") << 2 << 2 << 12.0;
        QTest::newRow("past the last") << 2 << 3 << -1.0;
        QTest::newRow("zero") << 2 << 0 << -1.0;
        QTest::newRow("negative") << 2 << -1 << -1.0;
        QTest::newRow("capped at the maximum") << 5 << 3 << 12.0;
        QTest::newRow("last of a longer policy") << 5 << 5 << 12.0;
    }

    void policyDelay()
    {
        QFETCH(int, maxAttempts);
        QFETCH(int, attempt);
        QFETCH(double, delay);
        ReconnectPolicy policy = ReconnectPolicy::standard();
        policy.maxAttempts = maxAttempts;
        const std::optional<double> expected = delay < 0 ? std::nullopt : std::optional<double>(delay);
        QCOMPARE(policy.delay(attempt), expected);
    }

    void standardPolicy()
    {
        const ReconnectPolicy policy = ReconnectPolicy::standard();
        QCOMPARE(policy.maxAttempts, 2);
        QCOMPARE(policy.baseDelay, 6.0);
        QCOMPARE(policy.maxDelay, 12.0);
        QCOMPARE(policy.stallTimeout, std::optional<double>(20));
        QCOMPARE(policy.stableAfter, 30.0);

        ReconnectPolicy withoutStall = policy;
        withoutStall.stallTimeout.reset();
        QVERIFY(withoutStall != policy);
    }
};

QTEST_GUILESS_MAIN(PlaybackValuesTest)
#include "PlaybackValuesTest.moc"
