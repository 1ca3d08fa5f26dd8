/*
 * Checks how the desktop's animation switch becomes reduced motion, first through the static
 * decision on single values, then through an object that asks a fake settings portal over the
 * session bus. The second part is skipped where no session bus can be reached.
 */
#include "UI/Theme/SystemMotion.h"

#include "tests/support/FakeSettingsPortal.h"

#include <QDBusConnection>
#include <QtTest>

class SystemMotionTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void onlyTheAnimationSwitchTurnedOffReducesMotion_data()
    {
        QTest::addColumn<QVariant>("enableAnimations");
        QTest::addColumn<bool>("reduced");
        QTest::newRow("animations off") << QVariant(false) << true;
        QTest::newRow("animations on") << QVariant(true) << false;
        QTest::newRow("not offered") << QVariant() << false;
        // QVariant converts both 0u and the text "false" to false with toBool(), so these rows
        // hold only if the value's type is checked before its content.
        QTest::newRow("a number") << QVariant(0u) << false;
        QTest::newRow("a text") << QVariant(QStringLiteral("false")) << false;
    }
    void onlyTheAnimationSwitchTurnedOffReducesMotion()
    {
        QFETCH(QVariant, enableAnimations);
        QFETCH(bool, reduced);
        QCOMPARE(SystemMotion::reducesMotion(enableAnimations), reduced);
    }

    void followsTheDesktopsSwitch()
    {
        QDBusConnection bus = QDBusConnection::sessionBus();
        if (!bus.isConnected())
            QSKIP("no session bus");
        FakeSettingsPortal portal;
        QVERIFY(portal.isServed());
        portal.set(QStringLiteral("org.gnome.desktop.interface"), QStringLiteral("enable-animations"), false);

        SystemMotion motion(bus, nullptr);
        // The portal's answer arrives through the event loop, so motion is unreduced straight
        // after construction even though the switch is already off.
        QCOMPARE(motion.reduced(), false);
        QTRY_COMPARE(motion.reduced(), true);

        // Without a portal motion is not reduced.
        SystemMotion alone(QDBusConnection(QStringLiteral("none")), nullptr);
        QCOMPARE(alone.reduced(), false);
    }
};

QTEST_MAIN(SystemMotionTest)
#include "SystemMotionTest.moc"
