/*
 * Checks how ScreenModel turns the end of a verb into an error message and how ViewClock ticks,
 * first from C++ and then through QML bindings. VerbModel supplies a coroutine whose ending is
 * chosen by a text, and a ManualClock decides when it gets there, so no test waits for real time.
 * The tests that run a verb start it, advance the clock and then process events, in that order.
 */
#include "Core/Runtime/CancelledError.h"
#include "UI/Shared/QmlEnumerations.h"
#include "UI/Shared/ScreenModel.h"
#include "UI/Shared/ViewClock.h"
#include "tests/support/FakeError.h"
#include "tests/support/ManualClock.h"
#include "tests/support/QtMessageRecorder.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QSignalSpy>
#include <QtTest>

#include <memory>

namespace {

// A verb whose work waits for the clock and then fails, is cancelled or succeeds.
class VerbModel : public ScreenModel
{
    Q_OBJECT

public:
    // Shares the clock with the test, which keeps its own pointer to advance it.
    explicit VerbModel(std::shared_ptr<Clock> clock)
        : m_clock(std::move(clock))
    { }

    // Invokable, so that a test can also start it by name through the meta-object.
    Q_INVOKABLE void run(const QString &outcome) { launch(work(m_clock, outcome)); }

private:
    // Static and with its parameters by value: the coroutine frame then holds its own clock
    // pointer and text, and nothing in the body touches the model, which may be destroyed during
    // the wait.
    static QCoro::Task<int> work(std::shared_ptr<Clock> clock, QString outcome)
    {
        // Suspends here until the clock has advanced by one second. That gap lets a test look at
        // the model, or destroy it, before the outcome is decided.
        co_await clock->sleep(1);
        if (outcome == QStringLiteral("fail"))
            throw FakeError(QStringLiteral("Die Liste konnte nicht geladen werden."));
        if (outcome == QStringLiteral("cancel"))
            throw CancelledError();
        // Reached with any other text, such as "done" in the table below.
        co_return 1;
    }

    const std::shared_ptr<Clock> m_clock;
};

} // namespace

class SharedQmlTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void aVerbsFailureBecomesTheErrorMessage_data()
    {
        QTest::addColumn<QString>("outcome");
        // An empty message stands for no error at all, so the test then also expects no change
        // signal.
        QTest::addColumn<QString>("message");
        QTest::newRow("failure") << "fail"
                                 << "Die Liste konnte nicht geladen werden.";
        // A cancelled verb ends with an exception too, but must stay silent.
        QTest::newRow("cancelled") << "cancel"
                                   << "";
        QTest::newRow("success") << "done"
                                 << "";
    }

    void aVerbsFailureBecomesTheErrorMessage()
    {
        QFETCH(QString, outcome);
        QFETCH(QString, message);
        auto clock = std::make_shared<ManualClock>();
        VerbModel model(clock);
        // Attached before the verb starts, so that it would also count a change made while
        // launching.
        QSignalSpy changed(&model, &ScreenModel::errorMessageChanged);

        QMetaObject::invokeMethod(&model, "run", Q_ARG(QString, outcome));
        // The work is still asleep, so starting it may not show anything yet.
        QCOMPARE(model.errorMessage(), QString());
        clock->advance(1);
        // Lets work that was queued on the event loop run before the result is read.
        QCoreApplication::processEvents();

        QCOMPARE(model.errorMessage(), message);
        QCOMPARE(changed.size(), message.isEmpty() ? 0 : 1);
        // Runs in the two rows without a message as well, where clearing has to leave the text
        // empty.
        model.clearError();
        QCOMPARE(model.errorMessage(), QString());
    }

    void aModelThatIsGoneWhenItsVerbFailsIsLeftAlone()
    {
        auto clock = std::make_shared<ManualClock>();
        auto model = std::make_unique<VerbModel>(clock);
        model->run(QStringLiteral("fail"));
        // Destroys the model while its verb is asleep. Nothing is compared afterwards: the test
        // passes if the late failure is dropped without reaching the dead object.
        model.reset();
        clock->advance(1);
        QCoreApplication::processEvents();
    }

    void theClockMovesEachMinuteAndEachSecondWhileHeld()
    {
        // This instant lies 30 seconds before a full minute, as 1'700'000'040 is divisible by 60.
        // Advancing 29 seconds must therefore change nothing, and one more gives the first tick.
        auto clock = std::make_shared<ManualClock>(Instant(1'700'000'010));
        ViewClock now(clock);
        QSignalSpy moved(&now, &ViewClock::nowChanged);
        QCOMPARE(now.now(), 1'700'000'010.0);

        clock->advance(29);
        QCOMPARE(moved.size(), 0);
        clock->advance(1);
        QCOMPARE(now.now(), 1'700'000'040.0);
        QCOMPARE(moved.size(), 1);

        // Holds are counted: two of them need two releases before the clock falls back to minutes.
        now.holdSeconds();
        now.holdSeconds();
        // Three seconds under a hold give three signals, so the count goes from 1 to 4.
        clock->advance(3);
        QCOMPARE(now.now(), 1'700'000'043.0);
        QCOMPARE(moved.size(), 4);

        // One hold remains, so the next second still ticks.
        now.releaseSeconds();
        clock->advance(1);
        QCOMPARE(moved.size(), 5);
        // With the last hold gone, the second to ...045 passes unnoticed.
        now.releaseSeconds();
        clock->advance(1);
        QCOMPARE(moved.size(), 5);
        // 45 plus 55 reaches ...100, the next full minute, hence exactly one more signal.
        clock->advance(55);
        QCOMPARE(now.now(), 1'700'000'100.0);
        QCOMPARE(moved.size(), 6);
        QCOMPARE(now.dateTime(), QDateTime::fromSecsSinceEpoch(1'700'000'100, Qt::UTC));
    }

    void viewsNameTheRecordsEnumerationsAndTheirTitles()
    {
        // Created before the engine, so that warnings from loading and from the bindings are
        // collected for the check at the end.
        QtMessageRecorder warnings;
        auto clock = std::make_shared<ManualClock>(Instant(1'700'000'040));
        ViewClock now(clock);
        VerbModel model(clock);
        QQmlEngine engine;
        QQmlComponent component(&engine);
        component.setData(
            "import QtQml\n"
            "import Ondivo.Shared\n"
            "QtObject {\n"
            "    required property ViewClock clock\n"
            "    required property ScreenModel model\n"
            "    property double seconds: clock.now\n"
            "    property string error: model.errorMessage\n"
            "    property bool ready: LoadPhase.Ready === 2 && LoadPhase.Failed === 0 && AppearanceMode.Dark === 2\n"
            "    property string aspect: Titles.aspectMode(AspectMode.Fill)\n"
            "    property string scope: Titles.searchScope(SearchScope.Programmes)\n"
            "    property string layout: Titles.multiviewLayout(MultiviewLayout.Pip)\n"
            "    property int series: VODKind.Series\n"
            "    property int area: GroupArea.Movie\n"
            "    function clear() { model.clearError() }\n"
            "}\n",
            QUrl());
        // The required properties have to be supplied at creation. The object is declared last and
        // so goes first, before the engine, model and clock it is bound to.
        std::unique_ptr<QObject> object(
            component.createWithInitialProperties({ { QStringLiteral("clock"), QVariant::fromValue<QObject *>(&now) },
                { QStringLiteral("model"), QVariant::fromValue<QObject *>(&model) } }));
        QVERIFY2(object, qPrintable(component.errorString()));

        QCOMPARE(object->property("seconds").toDouble(), 1'700'000'040.0);
        QVERIFY(object->property("ready").toBool());
        // Compared with the titles from C++ instead of fixed texts, so that a reworded title does
        // not break the test.
        QCOMPARE(object->property("aspect").toString(), AspectMode(AspectMode::fill).title());
        QCOMPARE(object->property("scope").toString(), SearchScope(SearchScope::programmes).title());
        QCOMPARE(object->property("layout").toString(), MultiviewLayout(MultiviewLayout::pip).title());
        QCOMPARE(object->property("series").toInt(), int(VODKind::series));
        QCOMPARE(object->property("area").toInt(), int(GroupArea::movie));

        model.run(QStringLiteral("fail"));
        // One step serves both bindings: it wakes the verb after its first second and takes the
        // clock from ...040 to the next minute, ...100.
        clock->advance(60);
        QCoreApplication::processEvents();
        QCOMPARE(object->property("seconds").toDouble(), 1'700'000'100.0);
        QCOMPARE(object->property("error").toString(), QStringLiteral("Die Liste konnte nicht geladen werden."));
        QMetaObject::invokeMethod(object.get(), "clear");
        QCOMPARE(object->property("error").toString(), QString());
        QCOMPARE(warnings.messages(), QStringList());
    }
};

QTEST_MAIN(SharedQmlTest)
#include "SharedQmlTest.moc"
