/*
 * Builds the two statuses that carry data; the field a case does not use keeps its default, which
 * equality also compares.
 */
#include "Player/Controller/PlaybackControllerStatus.h"

PlaybackControllerStatus PlaybackControllerStatus::reconnecting(int attempt)
{
    PlaybackControllerStatus status(Case::reconnecting);
    status.m_attempt = attempt;
    return status;
}

PlaybackControllerStatus PlaybackControllerStatus::failed(QString message)
{
    PlaybackControllerStatus status(Case::failed);
    status.m_message = std::move(message);
    return status;
}
