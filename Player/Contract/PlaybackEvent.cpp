/*
 * Builds playback events through one factory per kind, each setting only the fields its kind uses
 * and leaving the others at their defaults. The hash follows equality, so it covers the kind,
 * message and both times but not the generation.
 */
#include "Player/Contract/PlaybackEvent.h"

#include <QHashFunctions>

PlaybackEvent PlaybackEvent::failed(QString message, quint64 generation)
{
    PlaybackEvent event(Case::failed, generation);
    event.m_message = std::move(message);
    return event;
}

PlaybackEvent PlaybackEvent::progress(double position, double duration, quint64 generation)
{
    PlaybackEvent event(Case::progress, generation);
    event.m_position = position;
    event.m_duration = duration;
    return event;
}

PlaybackEvent PlaybackEvent::checkpoint(double position, double duration, quint64 generation)
{
    PlaybackEvent event(Case::checkpoint, generation);
    event.m_position = position;
    event.m_duration = duration;
    return event;
}

PlaybackEvent PlaybackEvent::buffering(quint64 generation)
{
    return PlaybackEvent(Case::buffering, generation);
}

PlaybackEvent PlaybackEvent::playing(quint64 generation)
{
    return PlaybackEvent(Case::playing, generation);
}

PlaybackEvent PlaybackEvent::finished(quint64 generation)
{
    return PlaybackEvent(Case::finished, generation);
}

// Leaves this event unchanged and returns a copy that still compares equal to it and hashes alike.
PlaybackEvent PlaybackEvent::withGeneration(quint64 generation) const
{
    PlaybackEvent event = *this;
    event.m_generation = generation;
    return event;
}

size_t qHash(const PlaybackEvent &event, size_t seed) noexcept
{
    // 0.0 and -0.0 are equal and must hash alike.
    const auto number = [](double value) { return value == 0 ? 0.0 : value; };
    // Adding the generation here would break hashed lookups: playing(1) and playing(2) are equal
    // and must give the same hash for the same seed.
    return qHashMulti(seed, int(event.kind()), event.message(), number(event.position()), number(event.duration()));
}
