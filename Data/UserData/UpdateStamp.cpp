/*
 * Takes the latest of the given date and each present stamp plus 0.001 s: 10.0 given after 12.0
 * yields 12.001.
 */
#include "Data/UserData/UpdateStamp.h"

Instant nextUpdateStamp(Instant given, std::initializer_list<std::optional<Instant>> earlier)
{
    Instant result = given;
    for (const std::optional<Instant> &stamp : earlier) {
        if (!stamp)
            continue;
        const Instant candidate = stamp->addingSeconds(0.001);
        if (!(candidate < result))
            result = candidate;
    }
    return result;
}
