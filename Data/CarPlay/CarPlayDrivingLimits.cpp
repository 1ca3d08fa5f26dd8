#include "Data/CarPlay/CarPlayDrivingLimits.h"

#include <QList>
#include <QTextBoundaryFinder>

#include <algorithm>

namespace {

bool isLineBreak(QChar c)
{
    switch (c.unicode()) {
    case u'\n':
    case u'\r':
    case u'\v':
    case u'\f':
    case 0x0085:
    case 0x2028:
    case 0x2029:
        return true;
    default:
        return false;
    }
}

// Space that is not a line break: a piece cut from the middle of a text keeps its line breaks.
QString trimmedOfSpaces(const QString &text)
{
    const auto isSpace = [](QChar c) { return c.isSpace() && !isLineBreak(c); };
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && isSpace(text.at(begin)))
        ++begin;
    while (end > begin && isSpace(text.at(end - 1)))
        --end;
    return text.mid(begin, end - begin);
}

// Offsets where user-perceived characters begin, so that a cut never splits a letter from its
// accents, an emoji sequence or a surrogate pair.
QList<qsizetype> graphemeStarts(const QString &text)
{
    QList<qsizetype> starts;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    for (qsizetype position = 0; position >= 0 && position < text.size(); position = finder.toNextBoundary())
        starts.append(position);
    return starts;
}

} // namespace

namespace CarPlayDrivingLimits {

int clampedItemCount(int count)
{
    if (count < 2)
        return 1;
    return std::min(count, maximumItems);
}

QString truncated(const QString &text, int maximumLength)
{
    const QString trimmed = text.trimmed();
    const QList<qsizetype> starts = graphemeStarts(trimmed);
    if (starts.size() <= maximumLength)
        return trimmed;
    const qsizetype keep = std::max(maximumLength - 1, 0);
    const QString head = trimmed.left(keep < starts.size() ? starts.at(keep) : trimmed.size());
    return trimmedOfSpaces(head) + QChar(0x2026);
}

} // namespace CarPlayDrivingLimits
