#pragma once

#include "Core/Records/Profile.h"

#include <QObject>
#include <QString>

#include <optional>

// What the window shows: still launching, the sign-in screen, one profile, or a failed launch
// with its message. Two phases are equal when their case and payload are.
class AppPhase
{
    Q_GADGET

public:
    enum class Case { launching, needsLogin, live, failed };
    Q_ENUM(Case)

    static AppPhase launching() { return AppPhase(Case::launching); }
    static AppPhase needsLogin() { return AppPhase(Case::needsLogin); }
    static AppPhase live(Profile profile);
    static AppPhase failed(QString message);

    Case phaseCase() const { return m_case; }
    // The shown profile while live.
    const std::optional<Profile> &profile() const { return m_profile; }
    // The launch failure's text while failed, empty otherwise.
    const QString &message() const { return m_message; }

    bool isLive() const { return m_case == Case::live; }
    // Live with a profile of this id.
    bool isLive(const QUuid &profileID) const { return m_profile && m_profile->id == profileID; }

    friend bool operator==(const AppPhase &, const AppPhase &) = default;

private:
    explicit AppPhase(Case phaseCase)
        : m_case(phaseCase)
    { }

    Case m_case;
    std::optional<Profile> m_profile;
    QString m_message;
};
