#pragma once

#include "Core/Contracts/ActiveProfileStore.h"

#include <QString>

#include <optional>

// The active profile in memory, kept as the text the user defaults hold, so that a test can put in
// a value that is no UUID.
class FakeActiveProfileStore : public ActiveProfileStore
{
public:
    std::optional<QString> storedText;

    std::optional<QUuid> activeProfileID() const override;
    void setActiveProfileID(std::optional<QUuid> profileID) override;
};
