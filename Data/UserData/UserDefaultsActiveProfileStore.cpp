/*
 * Keeps the active profile's ID as UUID text under one key of the defaults; setting no ID removes
 * the key, so that a later read parses a null string.
 */
#include "Data/UserData/UserDefaultsActiveProfileStore.h"

#include "Core/Runtime/Text.h"

UserDefaultsActiveProfileStore::UserDefaultsActiveProfileStore(UserDefaults defaults, QString key)
    : m_defaults(std::move(defaults))
    , m_key(std::move(key))
{ }

std::optional<QUuid> UserDefaultsActiveProfileStore::activeProfileID() const
{
    return Text::uuidFromString(m_defaults.text(m_key));
}

void UserDefaultsActiveProfileStore::setActiveProfileID(std::optional<QUuid> profileID)
{
    if (profileID)
        m_defaults.setText(m_key, Text::uuidString(*profileID));
    else
        m_defaults.remove(m_key);
}
