#pragma once

#include <QDBusConnection>
#include <QDBusContext>
#include <QDBusVariant>
#include <QHash>
#include <QObject>
#include <QPair>
#include <QString>
#include <QVariant>

// The desktop's settings portal, served by the test's own process on the session bus while the
// object lives. It answers Read for the values it holds, as the real portal does (the value
// wrapped in one more variant), and fails as the real one does for any other key. It speaks
// through a connection of its own, so that its signals reach the readers through the bus as a
// real portal's do. The session bus is shared by every test: tests that serve it run one at a
// time.
class FakeSettingsPortal : public QObject, protected QDBusContext
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.portal.Settings")

public:
    FakeSettingsPortal();
    ~FakeSettingsPortal() override;

    // Whether the portal is reachable on the bus.
    bool isServed() const { return m_served; }
    void set(const QString &group, const QString &key, const QVariant &value);
    // Changes a value and tells the listeners, as the desktop does when the user changes it.
    void change(const QString &group, const QString &key, const QVariant &value);

public Q_SLOTS:
    QDBusVariant Read(const QString &group, const QString &key);

Q_SIGNALS:
    void SettingChanged(const QString &group, const QString &key, const QDBusVariant &value);

private:
    QDBusConnection m_bus;
    bool m_served = false;
    QHash<QPair<QString, QString>, QVariant> m_values;
};
