#pragma once

#include "Core/Records/EPGProgramme.h"
#include "Core/Runtime/Instant.h"

#include <QList>

#include <optional>

// Where the guide grid draws a channel's programmes: the window always spans three hours across
// the timeline's width, so a cell's place comes from absolute instants alone and never from the
// display time zone, which only changes the clock texts.
namespace GuideCellLayout {

// The window the grid shows, in seconds.
inline constexpr double kWindowLength = 10800;
// A cell narrower than this is not drawn and cannot be chosen.
inline constexpr double kSmallestCell = 24;
// Adjacent cells keep this gap: a cell's frame is this much narrower than its time span.
inline constexpr double kCellGap = 3;
// The timeline never gets narrower than this, however narrow the grid.
inline constexpr double kSmallestTimeline = 240;

struct Cell
{
    // The programme's place in the list the cells were made from.
    qsizetype index = 0;
    double x = 0;
    double width = 0;

    friend bool operator==(const Cell &, const Cell &) = default;
};

// The timeline's width in a grid area of the given width.
double timelineWidth(double areaWidth, double labelWidth, double sidePadding);

// The cell of a programme in a timeline of the given width, clipped to the window; none when it
// would be narrower than kSmallestCell (a zero-length programme, one outside the window, or one
// too short for the width).
std::optional<Cell> place(const EPGProgramme &programme, Instant windowStart, double width);

// The cells of a row's programmes in list order; programmes without a cell are left out.
QList<Cell> row(const QList<EPGProgramme> &programmes, Instant windowStart, double width);

// Where the line for the instant lies as a fraction of the timeline; none outside 0...1.
std::optional<double> nowFraction(Instant now, Instant windowStart);

// The cell that focus moves to in another row while it keeps the time under focus: the last cell
// whose span holds the time (later cells lie on top), else the one nearest to it; none in a row
// without cells.
std::optional<qsizetype> cellAt(const QList<Cell> &cells, double x);

} // namespace GuideCellLayout
