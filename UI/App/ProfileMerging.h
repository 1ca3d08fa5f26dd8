#pragma once

#include <QCoro/QCoroTask>
#include <QHash>
#include <QUuid>

#include <functional>

// The merge of profiles that read the same source, as the launch maintenance offers it. Both
// actions may fail and may be called from any thread; each answers each duplicate's id with the
// id of the profile that survives in its place.
struct ProfileMerging
{
    using Action = std::function<QCoro::Task<QHash<QUuid, QUuid>>()>;

    // The plan as the stored profiles stand; changes nothing.
    Action planned;
    // Carries the plan out in the user-data store; what it merged.
    Action merge;
};
