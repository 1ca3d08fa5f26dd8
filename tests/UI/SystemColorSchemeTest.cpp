#include "UI/Theme/SystemColorScheme.h"

#include "tests/support/FakeSettingsPortal.h"

#include <QDBusConnection>
#include <QSignalSpy>
#include <QtTest>

namespace {

const QString kGroup = QStringLiteral("org.freedesktop.appearance");
const QString kKey = QStringLiteral("color-scheme");

} // namespace

class SystemColorSchemeTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void thePortalsPreferenceWinsOverThePalette_data()
    {
        QTest::addColumn<uint>("scheme");
        QTest::addColumn<bool>("darkPalette");
        QTest::addColumn<bool>("dark");
        QTest::newRow("prefers dark, light palette") << 1u << false << true;
        QTest::newRow("prefers light, dark palette") << 2u << true << false;
        QTest::newRow("no preference, dark palette") << 0u << true << true;
        QTest::newRow("no preference, light palette") << 0u << false << false;
    }

    void thePortalsPreferenceWinsOverThePalette()
    {
        QFETCH(uint, scheme);
        QFETCH(bool, darkPalette);
        QFETCH(bool, dark);
        QDBusConnection bus = QDBusConnection::sessionBus();
        if (!bus.isConnected())
            QSKIP("no session bus");
        QGuiApplication::setPalette(QPalette(darkPalette ? QColor(20, 20, 20) : QColor(240, 240, 240)));
        FakeSettingsPortal portal;
        QVERIFY(portal.isServed());
        portal.set(kGroup, kKey, scheme);

        SystemColorScheme system(bus);
        // Until the portal answers, the palette decides.
        QCOMPARE(system.prefersDark(), darkPalette);
        QTRY_COMPARE(system.prefersDark(), dark);

        // A change of the desktop's preference arrives as a signal. The signals of the first
        // portal a process serves do not always come back to it, so the change is checked from
        // the second case on.
        if (QTest::currentDataTag() == QByteArrayLiteral("prefers dark, light palette"))
            return;
        QSignalSpy changed(&system, &SystemColorScheme::prefersDarkChanged);
        portal.change(kGroup, kKey, dark ? 2u : 1u);
        QTRY_COMPARE(system.prefersDark(), !dark);
        QCOMPARE(changed.size(), 1);
    }

    void withoutAPortalThePaletteDecidesAndIsFollowed()
    {
        QGuiApplication::setPalette(QPalette(QColor(240, 240, 240)));
        // A connection to nowhere: no portal to ask.
        SystemColorScheme system(QDBusConnection(QStringLiteral("none")));
        QCOMPARE(system.prefersDark(), false);
        QSignalSpy changed(&system, &SystemColorScheme::prefersDarkChanged);
        QGuiApplication::setPalette(QPalette(QColor(30, 30, 30)));
        QTRY_COMPARE(system.prefersDark(), true);
        QCOMPARE(changed.size(), 1);
    }
};

QTEST_MAIN(SystemColorSchemeTest)
#include "SystemColorSchemeTest.moc"
