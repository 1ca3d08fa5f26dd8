/*
 * Checks that leaving full screen undoes just what PlayerFullScreen itself entered, with
 * hasEntered() telling whether there is something to undo. That state belongs to no object and
 * carries over between tests, so cleanup() resets it.
 */
#include "UI/Player/PlayerFullScreen.h"

#include <QWindow>
#include <QtTest>

namespace {

bool isFullScreen(const QWindow &window)
{
    // A window can have several states at once, so the flag is tested instead of comparing the
    // whole value.
    return window.windowStates().testFlag(Qt::WindowFullScreen);
}

} // namespace

class PlayerFullScreenTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void cleanup() { PlayerFullScreen::setFullScreen(false); }

    void withoutAWindowNothingHappens()
    {
        PlayerFullScreen::setFullScreen(true);
        QVERIFY(!PlayerFullScreen::hasEntered());
    }

    void theCoverLeavesTheFullScreenItEntered()
    {
        QWindow window;
        window.show();
        PlayerFullScreen::setFullScreen(true);
        QVERIFY(isFullScreen(window));
        QVERIFY(PlayerFullScreen::hasEntered());
        PlayerFullScreen::setFullScreen(false);
        QVERIFY(!isFullScreen(window));
        QVERIFY(!PlayerFullScreen::hasEntered());
    }

    void aWindowTheUserMadeFullScreenStaysSo()
    {
        QWindow window;
        window.showFullScreen();
        PlayerFullScreen::setFullScreen(true);
        // The window was full screen already, so nothing was entered and the next call has nothing
        // to take back.
        QVERIFY(!PlayerFullScreen::hasEntered());
        PlayerFullScreen::setFullScreen(false);
        QVERIFY(isFullScreen(window));
    }

    void aFullScreenLeftByHandIsNotEnteredAgain()
    {
        QWindow window;
        window.show();
        PlayerFullScreen::setFullScreen(true);
        // Stands for the user leaving full screen while the player still counts it as entered.
        window.showNormal();
        PlayerFullScreen::setFullScreen(false);
        QVERIFY(!isFullScreen(window));
        QVERIFY(!PlayerFullScreen::hasEntered());
    }
};

QTEST_MAIN(PlayerFullScreenTest)
#include "PlayerFullScreenTest.moc"
