#pragma once

#include <QHash>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QUuid>

// What a duplicate-profile merge did.
struct ProfileMergeResult
{
    // Each removed duplicate's id to the id of the profile that took its data.
    QHash<QUuid, QUuid> plan;
    // Where the merge moved parental locks in the program's settings document: the survivor's
    // UUID text to its lock list as the merge left it. A settings copy held in memory from before the merge no longer
    // matches the store and must be read again before it is saved, or the moved locks are lost.
    QMap<QString, QStringList> mergedLocks;

    bool changedLockedGroups() const { return !mergedLocks.isEmpty(); }

    friend bool operator==(const ProfileMergeResult &, const ProfileMergeResult &) = default;
};
