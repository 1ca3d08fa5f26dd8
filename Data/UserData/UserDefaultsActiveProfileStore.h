#pragma once

#include "Core/Contracts/ActiveProfileStore.h"
#include "Data/UserData/UserDefaults.h"

#include <QString>

// The active profile of this device, kept in the user defaults as the profile's UUID text.
class UserDefaultsActiveProfileStore : public ActiveProfileStore
{
public:
    static QString defaultKey() { return QStringLiteral("activeProfileID"); }

    explicit UserDefaultsActiveProfileStore(
        UserDefaults defaults = UserDefaults::standard(), QString key = defaultKey());

    std::optional<QUuid> activeProfileID() const override;
    void setActiveProfileID(std::optional<QUuid> profileID) override;

private:
    UserDefaults m_defaults;
    QString m_key;
};
