#pragma once

#include <QString>

// What an engine reports about the media it plays. Each report names the request it belongs to
// (the generation the controller handed to PlaybackEngine::play), so that a late report of the
// previous stream can be told apart from one of the current stream. The generation only routes
// the report: two reports of the same thing are equal whichever request they belong to.
class PlaybackEvent
{
public:
    enum class Case {
        // Playback of the current address failed; the message is for diagnostics only and is
        // never shown.
        failed,
        // Periodic position of media with a known, positive duration.
        progress,
        // A position worth saving at once: paused, or jumped.
        checkpoint,
        // Waiting for data: start of a stream, or a stall.
        buffering,
        // Playback runs: first start, or resumed after buffering.
        playing,
        // The media played to its end.
        finished,
    };

    static PlaybackEvent failed(QString message, quint64 generation = 0);
    static PlaybackEvent progress(double position, double duration, quint64 generation = 0);
    static PlaybackEvent checkpoint(double position, double duration, quint64 generation = 0);
    static PlaybackEvent buffering(quint64 generation = 0);
    static PlaybackEvent playing(quint64 generation = 0);
    static PlaybackEvent finished(quint64 generation = 0);

    Case kind() const { return m_case; }
    // The engine's diagnostic text of a failed event; empty otherwise.
    const QString &message() const { return m_message; }
    // Seconds; 0 for every case but progress and checkpoint.
    double position() const { return m_position; }
    double duration() const { return m_duration; }

    quint64 generation() const { return m_generation; }
    PlaybackEvent withGeneration(quint64 generation) const;

    friend bool operator==(const PlaybackEvent &a, const PlaybackEvent &b)
    {
        return a.m_case == b.m_case && a.m_message == b.m_message && a.m_position == b.m_position
            && a.m_duration == b.m_duration;
    }

private:
    explicit PlaybackEvent(Case eventCase, quint64 generation)
        : m_case(eventCase)
        , m_generation(generation)
    { }

    Case m_case;
    QString m_message;
    double m_position = 0;
    double m_duration = 0;
    quint64 m_generation = 0;
};

size_t qHash(const PlaybackEvent &event, size_t seed = 0) noexcept;
