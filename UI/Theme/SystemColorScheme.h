#pragma once

#include <QDBusConnection>
#include <QObject>
#include <QPalette>

#include <optional>

class PortalSetting;

// Whether the desktop prefers dark. The desktop's settings portal says so where it offers a
// colour-scheme preference; otherwise (no portal, or "no preference") the lightness of the
// application palette's window colour decides. The portal is asked without waiting: until it
// answers, the palette decides.
class SystemColorScheme : public QObject
{
    Q_OBJECT

public:
    explicit SystemColorScheme(QDBusConnection bus = QDBusConnection::sessionBus(), QObject *parent = nullptr);

    bool prefersDark() const { return m_preference.value_or(isDark(m_palette)); }

    // The portal's value of "color-scheme": 1 prefers dark, 2 prefers light, anything else
    // states no preference.
    static std::optional<bool> fromPortalValue(uint value);
    static bool isDark(const QPalette &palette);

Q_SIGNALS:
    void prefersDarkChanged();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void update(std::optional<bool> preference, const QPalette &palette);

    std::optional<bool> m_preference;
    QPalette m_palette;
    PortalSetting *m_setting;
};
