/*
 * Keeps one portal value current from two sources: the answer to a single asynchronous Read and
 * the later change signals. Both pass through unwrapped and end in assign, which stores the value
 * and tells listeners only if it differs. Listeners therefore need not know which source spoke.
 */
#include "UI/Theme/PortalSetting.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>

namespace {

const QString kService = QStringLiteral("org.freedesktop.portal.Desktop");
const QString kPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString kInterface = QStringLiteral("org.freedesktop.portal.Settings");

// Read() answers with the value wrapped in one more variant than the signal carries.
QVariant unwrapped(QVariant value)
{
    // Removes as many layers as there are: two wrappers take two rounds, a plain value none.
    while (value.userType() == qMetaTypeId<QDBusVariant>())
        value = value.value<QDBusVariant>().variant();
    return value;
}

} // namespace

PortalSetting::PortalSetting(const QString &group, const QString &key, QDBusConnection bus, QObject *parent)
    : QObject(parent)
    , m_group(group)
    , m_key(key)
{
    // Without a bus the value stays invalid and valueChanged is never emitted.
    if (!bus.isConnected())
        return;
    // Subscribed before Read is sent, so a change made while the answer is under way is not
    // missed.
    bus.connect(kService, kPath, kInterface, QStringLiteral("SettingChanged"), this,
        SLOT(portalSettingChanged(QString, QString, QDBusVariant)));
    QDBusMessage read = QDBusMessage::createMethodCall(kService, kPath, kInterface, QStringLiteral("Read"));
    read << m_group << m_key;
    auto *watcher = new QDBusPendingCallWatcher(bus.asyncCall(read), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher *call) {
        call->deleteLater();
        const QDBusPendingReply<QVariant> reply = *call;
        if (!reply.isError())
            assign(unwrapped(reply.value()));
    });
}

void PortalSetting::portalSettingChanged(const QString &group, const QString &key, const QDBusVariant &value)
{
    // The signal is shared by all settings of the portal, so other keys arrive here too.
    if (group == m_group && key == m_key)
        assign(unwrapped(value.variant()));
}

void PortalSetting::assign(const QVariant &value)
{
    // QVariant can call values of different numeric types equal, such as int 0 and bool false. The
    // type is compared as well because a listener may accept only one of them.
    if (value == m_value && value.typeId() == m_value.typeId())
        return;
    m_value = value;
    Q_EMIT valueChanged();
}
