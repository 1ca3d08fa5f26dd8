/*
 * Joins area and name into one key: a live group "News" becomes "live:News", and the first colon
 * ends the area even if the name has colons too.
 */
#include "Core/Records/GroupKey.h"

QString GroupKey::key(GroupArea area, const QString &name)
{
    return area.rawValue() + u':' + name;
}
