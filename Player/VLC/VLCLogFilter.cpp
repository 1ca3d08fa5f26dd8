#include "Player/VLC/VLCLogFilter.h"

VLCLogFilter::Verdict VLCLogFilter::admit(const QString &key)
{
    std::lock_guard lock(m_mutex);
    if (m_counts.size() >= kRemembered && m_counts.find(key) == m_counts.end())
        m_counts.clear();
    const quint64 count = ++m_counts[key];
    quint64 power = 1;
    while (power < count)
        power *= 10;
    Verdict verdict;
    verdict.count = count;
    verdict.write = count == 1 || power == count;
    return verdict;
}
