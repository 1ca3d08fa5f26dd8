/*
 * Gives each carousel slide one string key and hashes by it, so equal slides hash alike.
 */
#include "UI/Home/HomeFeatured.h"

#include <QHashFunctions>

QString HomeFeatured::identity() const
{
    if (const Channel *live = liveChannel())
        return live->id;
    return progress()->target.key();
}

size_t qHash(const HomeFeatured &featured, size_t seed) noexcept
{
    return qHash(featured.identity(), seed);
}
