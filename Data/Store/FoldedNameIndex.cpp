#include "Data/Store/FoldedNameIndex.h"

#include <algorithm>

namespace {

// A noncharacter: no match can run from the end of one name into the next.
constexpr QChar kSeparator(0xFFFF);

} // namespace

FoldedNameIndex::FoldedNameIndex(qint64 importID, SqlStatement &rows)
    : m_importID(importID)
{
    while (rows.next()) {
        // A gap in the positions gets an empty name, which holds nothing but the empty text.
        while (m_starts.size() < rows.int64(0)) {
            m_starts.append(m_text.size());
            m_text.append(kSeparator);
        }
        m_starts.append(m_text.size());
        m_text.append(rows.text(1));
        m_text.append(kSeparator);
    }
    m_text.squeeze();
    m_starts.squeeze();
}

bool FoldedNameIndex::canFind(const QString &folded)
{
    return !folded.contains(kSeparator);
}

QList<qint64> FoldedNameIndex::find(const QString &folded, qint64 limit) const
{
    QList<qint64> positions;
    qsizetype from = 0;
    while (positions.size() < limit && from < m_text.size()) {
        const qsizetype hit = m_text.indexOf(folded, from);
        if (hit < 0)
            break;
        const auto after = std::upper_bound(m_starts.cbegin(), m_starts.cend(), hit);
        positions.append(qint64(after - m_starts.cbegin()) - 1);
        // One hit per name is enough: go on with the next one.
        from = after == m_starts.cend() ? m_text.size() : *after;
    }
    return positions;
}
