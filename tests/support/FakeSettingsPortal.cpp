/*
 * Exports this object's slots and signals on a private session bus connection and answers reads
 * from a hash keyed by group and key. Construction claims the path and the service name, and
 * destruction gives them back.
 */
#include "tests/support/FakeSettingsPortal.h"

namespace {

const QString kService = QStringLiteral("org.freedesktop.portal.Desktop");
const QString kPath = QStringLiteral("/org/freedesktop/portal/desktop");

} // namespace

FakeSettingsPortal::FakeSettingsPortal()
    : m_bus(QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("fake-settings-portal")))
{
    // The object is registered before the name, so a client that sees the service appear can
    // already call it. Any failed step leaves the portal marked as not served.
    m_served = m_bus.isConnected()
        && m_bus.registerObject(kPath, this, QDBusConnection::ExportAllSlots | QDBusConnection::ExportAllSignals)
        && m_bus.registerService(kService);
}

FakeSettingsPortal::~FakeSettingsPortal()
{
    if (m_bus.isConnected()) {
        m_bus.unregisterService(kService);
        m_bus.unregisterObject(kPath);
    }
    QDBusConnection::disconnectFromBus(m_bus.name());
}

void FakeSettingsPortal::set(const QString &group, const QString &key, const QVariant &value)
{
    m_values.insert({ group, key }, value);
}

// The value is stored before the signal goes out, so a listener that reads in response gets the
// new one.
void FakeSettingsPortal::change(const QString &group, const QString &key, const QVariant &value)
{
    set(group, key, value);
    Q_EMIT SettingChanged(group, key, QDBusVariant(value));
}

QDBusVariant FakeSettingsPortal::Read(const QString &group, const QString &key)
{
    const auto found = m_values.constFind({ group, key });
    if (found == m_values.cend()) {
        // The error reply takes the place of the return value, so the empty variant below is not
        // sent.
        sendErrorReply(
            QStringLiteral("org.freedesktop.portal.Error.NotFound"), QStringLiteral("Requested setting not found"));
        return {};
    }
    return QDBusVariant(QVariant::fromValue(QDBusVariant(*found)));
}
