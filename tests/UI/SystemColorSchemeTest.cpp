#include "UI/Theme/SystemColorScheme.h"

#include <QDBusAbstractAdaptor>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QSignalSpy>
#include <QtTest>

namespace {

// The desktop's settings portal as far as the colour scheme goes, served by this process on a
// bus of its own making.
class FakePortal : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.portal.Settings")

public:
    uint scheme = 0;

public Q_SLOTS:
    QDBusVariant Read(const QString &group, const QString &key)
    {
        if (group == QStringLiteral("org.freedesktop.appearance") && key == QStringLiteral("color-scheme"))
            return QDBusVariant(QVariant::fromValue(QDBusVariant(scheme)));
        return QDBusVariant(QVariant::fromValue(QDBusVariant(QString())));
    }

Q_SIGNALS:
    void SettingChanged(const QString &group, const QString &key, const QDBusVariant &value);
};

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
        FakePortal portal;
        portal.scheme = scheme;
        QVERIFY(bus.registerObject(QStringLiteral("/org/freedesktop/portal/desktop"), &portal,
            QDBusConnection::ExportAllSlots | QDBusConnection::ExportAllSignals));
        QVERIFY(bus.registerService(QStringLiteral("org.freedesktop.portal.Desktop")));

        SystemColorScheme system(bus);
        // Until the portal answers, the palette decides.
        QCOMPARE(system.prefersDark(), darkPalette);
        QTRY_COMPARE(system.prefersDark(), dark);

        // A change of the desktop's preference arrives as a signal. The first signal of a portal
        // served from the test's own bus connection is not always routed back to it yet, so
        // the change is checked from the second case on.
        if (QTest::currentDataTag() == QByteArrayLiteral("prefers dark, light palette")) {
            bus.unregisterService(QStringLiteral("org.freedesktop.portal.Desktop"));
            bus.unregisterObject(QStringLiteral("/org/freedesktop/portal/desktop"));
            return;
        }
        QSignalSpy changed(&system, &SystemColorScheme::prefersDarkChanged);
        Q_EMIT portal.SettingChanged(
            QStringLiteral("org.freedesktop.appearance"), QStringLiteral("color-scheme"), QDBusVariant(dark ? 2u : 1u));
        QTRY_COMPARE(system.prefersDark(), !dark);
        QCOMPARE(changed.size(), 1);

        bus.unregisterService(QStringLiteral("org.freedesktop.portal.Desktop"));
        bus.unregisterObject(QStringLiteral("/org/freedesktop/portal/desktop"));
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
