/*
 * Follows the desktop's animation switch through a PortalSetting and turns it into one flag,
 * signalled only when it flips; a first answer of true changes nothing.
 */
#include "UI/Theme/SystemMotion.h"

#include "UI/Theme/PortalSetting.h"

SystemMotion::SystemMotion(QObject *parent)
    : SystemMotion(QDBusConnection::sessionBus(), parent)
{ }

SystemMotion::SystemMotion(QDBusConnection bus, QObject *parent)
    : QObject(parent)
    , m_setting(new PortalSetting(
          QStringLiteral("org.gnome.desktop.interface"), QStringLiteral("enable-animations"), bus, this))
{
    connect(m_setting, &PortalSetting::valueChanged, this, [this] {
        const bool reduced = reducesMotion(m_setting->value());
        if (reduced == m_reduced)
            return;
        m_reduced = reduced;
        Q_EMIT reducedChanged();
    });
}

bool SystemMotion::reducesMotion(const QVariant &enableAnimations)
{
    // The type is tested first because toBool also gives false for an invalid value or a number 0.
    return enableAnimations.typeId() == QMetaType::Bool && !enableAnimations.toBool();
}
