#pragma once

#include "Core/Runtime/Instant.h"
#include "Data/Sync/CloudError.h"

#include <QUuid>

#include <optional>

// One announcement of a mirroring event: it started (no end date) or it ended.
struct EventSnapshot
{
    enum class Type { setup, import, export_ };

    QUuid id;
    Type type = Type::setup;
    // Absent while the event runs.
    std::optional<Instant> endDate;
    bool succeeded = false;
    std::optional<CloudError> error;
};
