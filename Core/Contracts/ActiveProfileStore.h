#pragma once

#include <QUuid>

#include <optional>

// Which profile was active last, so that a launch picks it again. Never fails: a value that
// cannot be read is no value.
class ActiveProfileStore
{
public:
    virtual ~ActiveProfileStore() = default;

    // Absent when never set, cleared, or not readable as a UUID.
    virtual std::optional<QUuid> activeProfileID() const = 0;

    // Absent clears the stored value.
    virtual void setActiveProfileID(std::optional<QUuid> profileID) = 0;
};
