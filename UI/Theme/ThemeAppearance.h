#pragma once

#include "Core/Records/AppearanceMode.h"

#include <QObject>
#include <QtQml/qqmlregistration.h>

#include <memory>

class SystemColorScheme;

// Light or dark for the theme: the appearance setting chooses, and "system" follows the desktop
// (SystemColorScheme). `mode` takes an AppearanceMode value as views name it
// (AppearanceMode.dark); a value outside the enumeration counts as "system".
class ThemeAppearance : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(int mode READ mode WRITE setMode NOTIFY modeChanged)
    Q_PROPERTY(bool dark READ dark NOTIFY darkChanged)

public:
    explicit ThemeAppearance(QObject *parent = nullptr);
    ~ThemeAppearance() override;

    int mode() const { return int(m_mode.value()); }
    void setMode(int mode);
    bool dark() const;

    static bool isDark(AppearanceMode mode, bool systemPrefersDark);

Q_SIGNALS:
    void modeChanged();
    void darkChanged();

private:
    void changed(bool darkBefore);

    AppearanceMode m_mode;
    std::unique_ptr<SystemColorScheme> m_system;
};
