/*
 * Writes each line to the log category and appends it, with the time in front, to a bounded list
 * in memory.
 */
#include "Player/Controller/PlaybackDiagnostics.h"

#include "Core/Runtime/Log.h"

PlaybackDiagnostics::PlaybackDiagnostics(std::shared_ptr<Clock> clock)
    : m_clock(std::move(clock))
{ }

std::shared_ptr<PlaybackDiagnostics> PlaybackDiagnostics::shared()
{
    static const auto diagnostics = std::make_shared<PlaybackDiagnostics>(Clock::system());
    return diagnostics;
}

void PlaybackDiagnostics::log(const QString &event, const QString &detail)
{
    const QString line = detail.isEmpty() ? event : event + QLatin1Char(' ') + detail;
    qCInfo(logPlayback).noquote() << line;
    // Makes room before appending: at 200 entries the oldest one goes, and the new line brings the
    // list back to 200.
    if (m_entries.size() >= kMaxEntries)
        m_entries.remove(0, m_entries.size() - kMaxEntries + 1);
    m_entries.append(m_clock->now().toIso8601() + QLatin1Char(' ') + line);
}
