/*
 * Decides whether a preference holds nothing beyond the defaults; an empty custom name counts as
 * none.
 */
#include "Core/Preference.h"

bool Preference::isDefault() const
{
    return !isFavorite && !isHidden && (!customName || customName->isEmpty()) && !sortIndex;
}
