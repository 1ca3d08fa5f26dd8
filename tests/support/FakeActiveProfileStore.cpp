/*
 * Converts between text and UUID on each call; setting no profile clears the text, which then
 * reads back as no profile.
 */
#include "tests/support/FakeActiveProfileStore.h"

#include "Core/Runtime/Text.h"

std::optional<QUuid> FakeActiveProfileStore::activeProfileID() const
{
    return storedText ? Text::uuidFromString(*storedText) : std::nullopt;
}

void FakeActiveProfileStore::setActiveProfileID(std::optional<QUuid> profileID)
{
    storedText = profileID ? std::optional<QString>(Text::uuidString(*profileID)) : std::nullopt;
}
