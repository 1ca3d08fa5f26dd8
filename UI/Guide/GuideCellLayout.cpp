/*
 * Turns programme times into horizontal cells on a timeline and finds a cell again from a
 * position. Times become fractions of the window first and are multiplied by the width last, so
 * nothing is stored and each result depends on the arguments alone. Programmes without a cell are
 * skipped, so a cell carries its programme's list index for the way back.
 */
#include "UI/Guide/GuideCellLayout.h"

#include <algorithm>
#include <cmath>

namespace GuideCellLayout {

double timelineWidth(double areaWidth, double labelWidth, double sidePadding)
{
    return std::max(kSmallestTimeline, areaWidth - labelWidth - 2 * sidePadding);
}

std::optional<Cell> place(const EPGProgramme &programme, Instant windowStart, double width)
{
    // Times are clamped to the window: at width 1080, a programme from 1800 seconds before the
    // window start to 3600 after it gets x 0 and width 360. Outside the window the width comes out
    // zero or negative and fails the size test below.
    const double start = programme.start.secondsSince1970 - windowStart.secondsSince1970;
    const double stop = programme.stop.secondsSince1970 - windowStart.secondsSince1970;
    const double startFraction = start <= 0 ? 0 : start / kWindowLength;
    const double endFraction = stop > kWindowLength ? 1 : stop / kWindowLength;
    const double x = width * startFraction;
    const double cellWidth = width * endFraction - x;
    // NaN compares false, so a programme without usable times gets no cell either.
    if (!(cellWidth >= kSmallestCell))
        return std::nullopt;
    Cell cell;
    cell.x = x;
    cell.width = cellWidth;
    return cell;
}

QList<Cell> row(const QList<EPGProgramme> &programmes, Instant windowStart, double width)
{
    QList<Cell> cells;
    for (qsizetype index = 0; index < programmes.size(); ++index) {
        if (std::optional<Cell> cell = place(programmes[index], windowStart, width)) {
            cell->index = index;
            cells.append(*cell);
        }
    }
    return cells;
}

std::optional<double> nowFraction(Instant now, Instant windowStart)
{
    const double fraction = (now.secondsSince1970 - windowStart.secondsSince1970) / kWindowLength;
    if (!(fraction >= 0 && fraction <= 1))
        return std::nullopt;
    return fraction;
}

std::optional<qsizetype> cellAt(const QList<Cell> &cells, double x)
{
    std::optional<qsizetype> nearest;
    double nearestDistance = 0;
    for (qsizetype position = cells.size() - 1; position >= 0; --position) {
        const Cell &cell = cells[position];
        if (x >= cell.x && x < cell.x + cell.width)
            return position;
        const double distance = x < cell.x ? cell.x - x : x - (cell.x + cell.width);
        // The walk runs backwards and accepts equal distances, so of two equally near cells the
        // earlier one wins.
        if (!nearest || distance <= nearestDistance) {
            nearest = position;
            nearestDistance = distance;
        }
    }
    return nearest;
}

} // namespace GuideCellLayout
