/*
 * Sends keys and hover events to PlayerInput and checks which actions run, in which order, and
 * whether the key counts as handled. The table test calls handleKey() directly, one row per key;
 * the other tests check the same mapping through signals and through events sent to a focused
 * item. record() turns each action into a line of text, so a row's whole result compares as one
 * list. With LiveKeys bound the input acts as the live player, without them as the movie player.
 */
#include "UI/Player/PlayerInput.h"

#include <QKeyEvent>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QtTest>

#include <memory>

namespace {

// Binds every action of both maps to a line in `done`, in the order they run.
void record(PlayerInput &input, bool live, QStringList &done)
{
    // Makes a callback that logs its name and number: step("digit") called with 7 adds "digit 7".
    // The name is copied but the list is held by reference, so it must exist as long as keys are
    // handled.
    auto step = [&done](const QString &name) {
        return [&done, name](int value) { done << name + ' ' + QString::number(value); };
    };
    auto act = [&done](const QString &name) { return [&done, name] { done << name; }; };
    std::optional<LiveKeys> keys;
    if (live) {
        // The entries are matched to the members by position. Several have the same type, so
        // swapping two would still compile and just log the wrong names.
        keys = LiveKeys { step(QStringLiteral("changeChannel")), step(QStringLiteral("changeGroup")),
            step(QStringLiteral("digit")), act(QStringLiteral("commit")), act(QStringLiteral("escape")),
            act(QStringLiteral("recall")), act(QStringLiteral("showList")), act(QStringLiteral("showInfo")) };
    }
    // For the movie player `keys` stays empty, and that is what selects its smaller map.
    input.bind(keys, step(QStringLiteral("seek")), act(QStringLiteral("reveal")));
}

QKeyEvent press(int key, const QString &text, bool autoRepeat = false, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    return QKeyEvent(QEvent::KeyPress, key, modifiers, text, autoRepeat);
}

} // namespace

class PlayerInputTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void keysMapToTheActionsOfEachPlayer_data()
    {
        QTest::addColumn<bool>("live");
        QTest::addColumn<int>("key");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("autoRepeat");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<QStringList>("done");

        // An empty list means more than no action: handleKey() must also report the key as not
        // handled.
        const QStringList none;
        // The action comes first and the reveal after it; the comparison checks this order.
        auto then = [](const QString &action) { return QStringList { action, QStringLiteral("reveal") }; };
        const int plain = Qt::NoModifier;
        QTest::newRow("live up") << true << int(Qt::Key_Up) << QString() << false << plain << then("changeChannel -1");
        QTest::newRow("live down held") << true << int(Qt::Key_Down) << QString() << true << plain
                                        << then("changeChannel 1");
        QTest::newRow("live left") << true << int(Qt::Key_Left) << QString() << false << plain
                                   << then("changeGroup -1");
        QTest::newRow("live right held") << true << int(Qt::Key_Right) << QString() << true << plain
                                         << then("changeGroup 1");
        QTest::newRow("live digit") << true << int(Qt::Key_7) << QStringLiteral("7") << false << plain
                                    << then("digit 7");
        QTest::newRow("live keypad digit")
            << true << int(Qt::Key_3) << QStringLiteral("3") << false << int(Qt::KeypadModifier) << then("digit 3");
        // The key code is 0, so the digit can come from the text alone. U+0665 has the decimal
        // value 5.
        QTest::newRow("live Arabic-Indic digit")
            << true << 0 << QStringLiteral("\u0665") << false << plain << then("digit 5");
        QTest::newRow("live Devanagari digit")
            << true << 0 << QStringLiteral("\u0969") << false << plain << then("digit 3");
        // A held digit must not repeat, or one long press of 7 would enter 77 or more. Arrows and
        // Enter do repeat when held.
        QTest::newRow("live digit held repeats nothing")
            << true << int(Qt::Key_7) << QStringLiteral("7") << true << plain << none;
        // U+00BD is the fraction one half: Unicode counts it as a number, but it has no decimal
        // digit value.
        QTest::newRow("live number that is no decimal digit")
            << true << 0 << QStringLiteral("\u00bd") << false << plain << none;
        QTest::newRow("live return") << true << int(Qt::Key_Return) << QStringLiteral("\r") << false << plain
                                     << then("commit");
        QTest::newRow("live enter held") << true << int(Qt::Key_Enter) << QStringLiteral("\r") << true << plain
                                         << then("commit");
        QTest::newRow("live escape") << true << int(Qt::Key_Escape) << QStringLiteral("\x1b") << false << plain
                                     << then("escape");
        QTest::newRow("live space") << true << int(Qt::Key_Space) << QStringLiteral(" ") << false << plain
                                    << then("showInfo");
        QTest::newRow("live l") << true << int(Qt::Key_L) << QStringLiteral("l") << false << plain << then("showList");
        QTest::newRow("live L with shift")
            << true << int(Qt::Key_L) << QStringLiteral("L") << false << int(Qt::ShiftModifier) << then("showList");
        // With Ctrl held the text is a control character and no letter, so this row passes only if
        // the key code is what counts.
        QTest::newRow("live ctrl z") << true << int(Qt::Key_Z) << QStringLiteral("\x1a") << false
                                     << int(Qt::ControlModifier) << then("recall");
        QTest::newRow("live Z") << true << int(Qt::Key_Z) << QStringLiteral("Z") << false << plain << then("recall");
        QTest::newRow("live z held") << true << int(Qt::Key_Z) << QStringLiteral("z") << true << plain << none;
        QTest::newRow("live other letter") << true << int(Qt::Key_K) << QStringLiteral("k") << false << plain << none;

        // Up and down have no action of their own in a movie, yet they reveal the controls and
        // count as handled.
        QTest::newRow("movie up") << false << int(Qt::Key_Up) << QString() << false << plain
                                  << QStringList { QStringLiteral("reveal") };
        QTest::newRow("movie down held") << false << int(Qt::Key_Down) << QString() << true << plain
                                         << QStringList { QStringLiteral("reveal") };
        QTest::newRow("movie left") << false << int(Qt::Key_Left) << QString() << false << plain << then("seek -10");
        QTest::newRow("movie right held")
            << false << int(Qt::Key_Right) << QString() << true << plain << then("seek 10");
        QTest::newRow("movie digit") << false << int(Qt::Key_7) << QStringLiteral("7") << false << plain << none;
        // Keys the movie player has no use for stay unhandled, so that whatever lies around it can
        // still react to them.
        QTest::newRow("movie return") << false << int(Qt::Key_Return) << QStringLiteral("\r") << false << plain << none;
        QTest::newRow("movie escape") << false << int(Qt::Key_Escape) << QStringLiteral("\x1b") << false << plain
                                      << none;
        QTest::newRow("movie space") << false << int(Qt::Key_Space) << QStringLiteral(" ") << false << plain << none;
        QTest::newRow("movie l") << false << int(Qt::Key_L) << QStringLiteral("l") << false << plain << none;
        QTest::newRow("movie z") << false << int(Qt::Key_Z) << QStringLiteral("z") << false << plain << none;
    }

    void keysMapToTheActionsOfEachPlayer()
    {
        QFETCH(bool, live);
        QFETCH(int, key);
        QFETCH(QString, text);
        QFETCH(bool, autoRepeat);
        QFETCH(int, modifiers);
        QFETCH(QStringList, done);
        PlayerInput input;
        QStringList actions;
        record(input, live, actions);
        const QKeyEvent event = press(key, text, autoRepeat, Qt::KeyboardModifiers(modifiers));
        // Ties the two results together: a key is handled exactly when the row expects at least
        // one action.
        QCOMPARE(input.handleKey(event), !done.isEmpty());
        QCOMPARE(actions, done);
    }

    void aScreenInQmlGetsTheSameActionsAsSignals()
    {
        PlayerInput input;
        // No callbacks are bound here. The live map is switched on by this property, which QML can
        // set, and the actions arrive as signals.
        input.setLive(true);
        QSignalSpy digits(&input, &PlayerInput::digit);
        QSignalSpy reveals(&input, &PlayerInput::reveal);
        QVERIFY(input.handleKey(press(Qt::Key_4, QStringLiteral("4"))));
        QCOMPARE(digits.size(), 1);
        // The outer first() is the first emission, the inner one its first argument.
        QCOMPARE(digits.first().first().toInt(), 4);
        QCOMPARE(reveals.size(), 1);
    }

    void theRootItemTakesTheFocusAndPassesIgnoredKeysOn()
    {
        QQuickWindow window;
        // The cover is the parent of the player, so a key event the player ignores can travel on
        // to it.
        QQuickItem cover(window.contentItem());
        QQuickItem player(&cover);
        window.resize(320, 180);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));

        PlayerInput input;
        QStringList actions;
        record(input, false, actions);
        // The test never focuses the player itself; setting the target has to do that.
        input.setTarget(&player);
        QVERIFY(input.isFocused());
        QVERIFY(player.hasActiveFocus());

        // The movie player leaves Escape to the cover, which closes it.
        QKeyEvent escape = press(Qt::Key_Escape, QStringLiteral("\x1b"));
        // sendEvent() delivers at once, so the accepted flag can be read straight after.
        QCoreApplication::sendEvent(&player, &escape);
        QVERIFY(!escape.isAccepted());
        QVERIFY(actions.isEmpty());

        QKeyEvent right = press(Qt::Key_Right, QString());
        QCoreApplication::sendEvent(&player, &right);
        QVERIFY(right.isAccepted());
        QCOMPARE(actions, (QStringList { QStringLiteral("seek 10"), QStringLiteral("reveal") }));

        actions.clear();
        const QPointF inside(10, 10);
        // Both hover events go straight to the item, so the result does not depend on where the
        // real pointer is. A move and a leave must reveal once each.
        QHoverEvent move(QEvent::HoverMove, inside, inside, inside);
        QCoreApplication::sendEvent(&player, &move);
        QHoverEvent leave(QEvent::HoverLeave, QPointF(-1, -1), QPointF(-1, -1), inside);
        QCoreApplication::sendEvent(&player, &leave);
        QCOMPARE(actions, (QStringList { QStringLiteral("reveal"), QStringLiteral("reveal") }));
    }
};

QTEST_MAIN(PlayerInputTest)
#include "PlayerInputTest.moc"
