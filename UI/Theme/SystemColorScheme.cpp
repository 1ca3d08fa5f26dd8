/*
 * Combines two sources into one answer: the portal's preference, delivered by PortalSetting, and
 * the application palette, watched through an event filter. Each source calls update with its own
 * new value and the other's stored one, and update signals only when the combined answer flips.
 */
#include "UI/Theme/SystemColorScheme.h"

#include "UI/Theme/PortalSetting.h"

#include <QEvent>
#include <QGuiApplication>

namespace {

std::optional<bool> preferenceOf(const QVariant &value)
{
    // A value that does not convert to a number, including an invalid one, counts as no
    // preference, so the palette decides.
    bool ok = false;
    const uint number = value.toUInt(&ok);
    return ok ? SystemColorScheme::fromPortalValue(number) : std::nullopt;
}

} // namespace

SystemColorScheme::SystemColorScheme(QDBusConnection bus, QObject *parent)
    : QObject(parent)
    , m_palette(QGuiApplication::palette())
    , m_setting(
          new PortalSetting(QStringLiteral("org.freedesktop.appearance"), QStringLiteral("color-scheme"), bus, this))
{
    if (auto *application = QCoreApplication::instance())
        application->installEventFilter(this);
    connect(
        m_setting, &PortalSetting::valueChanged, this, [this] { update(preferenceOf(m_setting->value()), m_palette); });
}

std::optional<bool> SystemColorScheme::fromPortalValue(uint value)
{
    switch (value) {
    case 1:
        return true;
    case 2:
        return false;
    default:
        return std::nullopt;
    }
}

bool SystemColorScheme::isDark(const QPalette &palette)
{
    // Lightness runs from 0 to 255, so 127 is dark and 128 is light.
    return palette.color(QPalette::Window).lightness() < 128;
}

bool SystemColorScheme::eventFilter(QObject *watched, QEvent *event)
{
    // A filter on the application object also sees events meant for other objects, hence the test
    // of the receiver.
    if (watched == QCoreApplication::instance() && event->type() == QEvent::ApplicationPaletteChange)
        update(m_preference, QGuiApplication::palette());
    return QObject::eventFilter(watched, event);
}

void SystemColorScheme::update(std::optional<bool> preference, const QPalette &palette)
{
    // Taken before the fields change: if the palette is already dark and the portal then answers
    // 1, the result stays true and nothing is emitted.
    const bool before = prefersDark();
    m_preference = preference;
    m_palette = palette;
    if (prefersDark() != before)
        Q_EMIT prefersDarkChanged();
}
