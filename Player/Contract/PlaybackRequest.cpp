/*
 * Hashes a playback request to match its equality: a mixed-in flag tells an absent start position
 * from a present 0.
 */
#include "Player/Contract/PlaybackRequest.h"

#include <QHashFunctions>

size_t qHash(const PlaybackRequest &request, size_t seed) noexcept
{
    seed = qHash(request.url, seed);
    if (!request.startPosition)
        return qHashMulti(seed, false);
    // 0.0 and -0.0 are equal and must hash alike.
    const double position = *request.startPosition == 0 ? 0.0 : *request.startPosition;
    return qHashMulti(seed, true, position);
}
