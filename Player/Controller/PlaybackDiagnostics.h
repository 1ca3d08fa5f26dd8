#pragma once

#include "Core/Runtime/Clock.h"

#include <QStringList>

#include <memory>

// The playback log: every decision of the controllers, as one line of an event name and an
// optional detail, written to the "playback" log category and kept in memory with the time in
// front. Lines are made from fixed words and numbers only, never from an address or an engine's
// message, so they can be shown and logged as they are. Main thread only.
class PlaybackDiagnostics
{
public:
    static constexpr qsizetype kMaxEntries = 200;

    explicit PlaybackDiagnostics(std::shared_ptr<Clock> clock);

    // The instance every controller of the program writes to, made on first use.
    static std::shared_ptr<PlaybackDiagnostics> shared();

    void log(const QString &event, const QString &detail = QString());

    // "2026-01-01T12:00:00Z select zapping", oldest first, the newest kMaxEntries.
    const QStringList &entries() const { return m_entries; }

private:
    std::shared_ptr<Clock> m_clock;
    QStringList m_entries;
};
