#pragma once

#include <QString>

#include <mutex>
#include <unordered_map>

// Decides which of libvlc's lines reach the log. libvlc says the same thing again and again
// (an audio output that cannot open, a converter it cannot build, for every picture or sound
// block): a line seen before is counted rather than written, and written again only when its
// count reaches 10, 100, 1000 …, with that count. Lines are told apart by their module and
// their format, so that changing numbers in them do not make them new.
//
// From any thread: libvlc logs on many.
class VLCLogFilter
{
public:
    // Distinct lines remembered; past that the counts start again.
    static constexpr std::size_t kRemembered = 512;

    struct Verdict
    {
        bool write = false;
        // How often the line came so far, this time included.
        quint64 count = 0;
    };

    Verdict admit(const QString &key);

private:
    std::mutex m_mutex;
    std::unordered_map<QString, quint64> m_counts;
};
