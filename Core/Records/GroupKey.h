#pragma once

#include "Core/Records/GroupArea.h"

#include <QString>

// The entry of a group in the parental lock lists. The preference key of the same group is this
// key with "group:" in front.
class GroupKey
{
public:
    // The area's raw value, ":", then the name verbatim (no trimming, escaping or case folding).
    static QString key(GroupArea area, const QString &name);
};
