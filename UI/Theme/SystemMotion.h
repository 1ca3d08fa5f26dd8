#pragma once

#include <QDBusConnection>
#include <QObject>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

class PortalSetting;

// Whether the desktop asks for less motion. Qt has no query for it; the desktop's settings portal
// offers the desktop's animation switch ("enable-animations" of "org.gnome.desktop.interface"),
// and only that switch turned off reduces motion. Without a portal, or until it answers, motion is
// not reduced.
class SystemMotion : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool reduced READ reduced NOTIFY reducedChanged)

public:
    explicit SystemMotion(QObject *parent = nullptr);
    SystemMotion(QDBusConnection bus, QObject *parent);

    bool reduced() const { return m_reduced; }

    // Whether the portal's value of the animation switch asks for less motion: only a boolean
    // false does.
    static bool reducesMotion(const QVariant &enableAnimations);

Q_SIGNALS:
    void reducedChanged();

private:
    PortalSetting *m_setting;
    bool m_reduced = false;
};
