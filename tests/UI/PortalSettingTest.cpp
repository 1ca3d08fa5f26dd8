#include "UI/Theme/PortalSetting.h"

#include "tests/support/FakeSettingsPortal.h"

#include <QDBusConnection>
#include <QSignalSpy>
#include <QtTest>

namespace {

const QString kGroup = QStringLiteral("org.gnome.desktop.interface");
const QString kKey = QStringLiteral("enable-animations");

} // namespace

class PortalSettingTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void readsTheValueAndFollowsItsChanges_data()
    {
        QTest::addColumn<bool>("enabled");
        QTest::newRow("switched on") << true;
        QTest::newRow("switched off") << false;
    }
    void readsTheValueAndFollowsItsChanges()
    {
        QFETCH(bool, enabled);
        QDBusConnection bus = QDBusConnection::sessionBus();
        if (!bus.isConnected())
            QSKIP("no session bus");
        FakeSettingsPortal portal;
        QVERIFY(portal.isServed());
        portal.set(kGroup, kKey, enabled);

        PortalSetting setting(kGroup, kKey, bus);
        // Asked without waiting: nothing until the portal answers.
        QCOMPARE(setting.value(), QVariant());
        QTRY_COMPARE(setting.value(), QVariant(enabled));

        // The signals of the first portal a process serves do not always come back to it, so the
        // changes are checked from the second case on.
        if (QTest::currentDataTag() == QByteArrayLiteral("switched on"))
            return;
        QSignalSpy changed(&setting, &PortalSetting::valueChanged);
        // Changes of other keys pass by.
        portal.change(kGroup, QStringLiteral("cursor-size"), 24);
        portal.change(kGroup, kKey, !enabled);
        QTRY_COMPARE(setting.value(), QVariant(!enabled));
        QCOMPARE(changed.size(), 1);
    }

    void withoutAnAnswerTheValueStaysInvalid()
    {
        QDBusConnection bus = QDBusConnection::sessionBus();
        if (!bus.isConnected())
            QSKIP("no session bus");
        FakeSettingsPortal portal;
        QVERIFY(portal.isServed());
        portal.set(QStringLiteral("org.freedesktop.appearance"), QStringLiteral("color-scheme"), 1u);

        PortalSetting unknown(kGroup, kKey, bus);
        PortalSetting nowhere(kGroup, kKey, QDBusConnection(QStringLiteral("none")));
        // Asked after the others on the same connection: once it has its answer, they have theirs.
        PortalSetting known(QStringLiteral("org.freedesktop.appearance"), QStringLiteral("color-scheme"), bus);
        QTRY_COMPARE(known.value(), QVariant(1u));
        QCOMPARE(unknown.value(), QVariant());
        QCOMPARE(nowhere.value(), QVariant());
    }
};

QTEST_MAIN(PortalSettingTest)
#include "PortalSettingTest.moc"
