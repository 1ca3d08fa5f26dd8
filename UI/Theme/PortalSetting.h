#pragma once

#include <QDBusConnection>
#include <QDBusVariant>
#include <QObject>
#include <QString>
#include <QVariant>

// One value of the desktop's settings portal: asked once without waiting, then followed through
// the portal's change signal. The value is invalid until the portal answers, and stays so where
// there is no portal or it does not know the key.
class PortalSetting : public QObject
{
    Q_OBJECT

public:
    PortalSetting(const QString &group, const QString &key, QDBusConnection bus, QObject *parent = nullptr);

    QVariant value() const { return m_value; }

Q_SIGNALS:
    void valueChanged();

private Q_SLOTS:
    void portalSettingChanged(const QString &group, const QString &key, const QDBusVariant &value);

private:
    void assign(const QVariant &value);

    QString m_group;
    QString m_key;
    QVariant m_value;
};
