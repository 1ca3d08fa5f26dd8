/*
 * Keeps two separate tallies: a count per key in each filter, guarded by its mutex, and
 * process-wide atomic counters, one for each refusal line, which expectRefusedOutput() raises and
 * takeExpected() lowers without a lock.
 */
#include "Player/VLC/VLCLogFilter.h"

#include <array>
#include <atomic>

namespace {

// The display's, the video output's and the decoder's line about one refused output.
const std::array<QString, 3> kRefusalLines { QStringLiteral("vmem\x1fvideo format setup failure (no pictures)"),
    QStringLiteral("main\x1fvideo output creation failed"),
    QStringLiteral("main\x1f"
                   "failed to create video output") };

std::array<std::atomic<int>, 3> &expected()
{
    static std::array<std::atomic<int>, 3> counts {};
    return counts;
}

} // namespace

VLCLogFilter::Verdict VLCLogFilter::admit(const QString &key)
{
    std::lock_guard lock(m_mutex);
    // A new key that finds the table full empties it, so lines seen before are written again as
    // new; a known key never does.
    if (m_counts.size() >= kRemembered && m_counts.find(key) == m_counts.end())
        m_counts.clear();
    const quint64 count = ++m_counts[key];
    quint64 power = 1;
    // Stops at the first power of ten not below the count: 10 gives 10 and is written, 11 gives
    // 100 and is not.
    while (power < count)
        power *= 10;
    Verdict verdict;
    verdict.count = count;
    verdict.write = count == 1 || power == count;
    return verdict;
}

void VLCLogFilter::expectRefusedOutput()
{
    for (std::atomic<int> &count : expected()) {
        int now = count.load();
        // A failed exchange reloads now, so the limit is checked again before each try.
        while (now < kExpectedAtMost && !count.compare_exchange_weak(now, now + 1)) { }
    }
}

bool VLCLogFilter::takeExpected(const QString &key)
{
    for (std::size_t kind = 0; kind < kRefusalLines.size(); ++kind) {
        if (key != kRefusalLines.at(kind))
            continue;
        std::atomic<int> &count = expected().at(kind);
        int now = count.load();
        while (now > 0) {
            if (count.compare_exchange_weak(now, now - 1))
                return true;
        }
        return false;
    }
    return false;
}
