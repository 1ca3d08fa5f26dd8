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

    // Whenever a decoder starts, libavcodec offers its hardware surfaces first and libvlc makes a
    // video output for each before it tries the hardware decoder; the video bridge refuses those
    // outputs on purpose (their pictures are no memory to read), and libvlc writes three errors
    // about each. Called for every such refusal; the next line of each of the three kinds is then
    // expected, not a failure. Process-wide, from any thread.
    static void expectRefusedOutput();
    // True, using the expectation up, when the line (module and format, as for admit()) is one
    // of those three and one is expected.
    static bool takeExpected(const QString &key);
    // Expectations of one kind kept at most, should libvlc one day stop writing the lines.
    static constexpr int kExpectedAtMost = 16;

private:
    std::mutex m_mutex;
    std::unordered_map<QString, quint64> m_counts;
};
