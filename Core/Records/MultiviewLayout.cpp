/*
 * Computes where each picture of a multiview goes, and supplies the raw text, title and symbol of
 * each arrangement. frames() settles the orientation and the emphasised index first, then branches
 * by layout: the grid has its own helper, the strip a plain loop, and the other three share
 * emphasised(), which takes the large rectangle and a function that places the rest. Nothing is
 * stored between calls.
 */
#include "Core/Records/MultiviewLayout.h"

#include "Core/Runtime/Enumeration.h"

#include <QHashFunctions>

#include <algorithm>

namespace {

// The raw text is what the user defaults keep, so changing one would make a saved choice
// unreadable. The translation context must match the one title() passes.
constexpr EnumerationCase<MultiviewLayout::Value> kCases[] = {
    { MultiviewLayout::grid, u"grid", QT_TRANSLATE_NOOP("MultiviewLayout", "Raster") },
    { MultiviewLayout::focus, u"focus", QT_TRANSLATE_NOOP("MultiviewLayout", "Fokus") },
    { MultiviewLayout::stage, u"stage", QT_TRANSLATE_NOOP("MultiviewLayout", "Bühne") },
    { MultiviewLayout::strip, u"strip", QT_TRANSLATE_NOOP("MultiviewLayout", "Reihe") },
    { MultiviewLayout::pip, u"pip", QT_TRANSLATE_NOOP("MultiviewLayout", "Bild in Bild") },
};

// Share of the area the emphasised picture takes.
constexpr double kFocusLandscapeWidth = 0.7;
constexpr double kFocusPortraitHeight = 0.62;
constexpr double kStageLandscapeHeight = 0.74;
constexpr double kStagePortraitHeight = 0.55;
constexpr double kPipMargin = 0.04;
constexpr double kPipLandscapeWidth = 0.22;
constexpr double kPipPortraitWidth = 0.4;

// Returns the number of cells in each row, from top to bottom. Two pictures sit side by side in
// landscape and are stacked in portrait; three put two above one.
QList<int> gridRows(int count, bool landscape)
{
    switch (count) {
    case 1:
        return { 1 };
    case 2:
        return landscape ? QList<int> { 2 } : QList<int> { 1, 1 };
    case 3:
        return { 2, 1 };
    default:
        return { 2, 2 };
    }
}

QList<QRectF> gridFrames(int count, bool landscape, double width, double height)
{
    const QList<int> rows = gridRows(count, landscape);
    const double rowHeight = height / double(rows.size());
    QList<QRectF> frames;
    for (qsizetype row = 0; row < rows.size(); ++row) {
        const int cells = rows.at(row);
        // The width is divided by the cells of this row only, so a shorter row still fills the
        // area. Three pictures in 1600 by 900 give two cells of 800 by 450 and, below them, one of
        // 1600 by 450.
        for (int cell = 0; cell < cells; ++cell)
            frames.append(QRectF(cell * width / cells, double(row) * rowHeight, width / cells, rowHeight));
    }
    return frames;
}

// The emphasised picture at its slot index, the others in slot order given `other(j)`.
template <class Other> QList<QRectF> emphasised(int count, int focused, QRectF main, Other other)
{
    // j counts only the pictures that are not emphasised. With four pictures and slot 1
    // emphasised, slots 0, 2 and 3 ask for positions 0, 1 and 2, so the small ones leave no gap
    // and the list stays in slot order.
    QList<QRectF> frames;
    int j = 0;
    for (int index = 0; index < count; ++index)
        frames.append(index == focused ? main : other(j++));
    return frames;
}

} // namespace

QString MultiviewLayout::rawValue() const
{
    return Enumeration::rawValue<Value>(kCases, m_value);
}

std::optional<MultiviewLayout> MultiviewLayout::fromRawValue(QStringView rawValue)
{
    return Enumeration::fromRawValue<MultiviewLayout, Value>(kCases, rawValue);
}

QList<MultiviewLayout> MultiviewLayout::allCases()
{
    return Enumeration::allCases<MultiviewLayout, Value>(kCases);
}

QString MultiviewLayout::title() const
{
    return Enumeration::title<Value>("MultiviewLayout", kCases, m_value);
}

QString MultiviewLayout::symbolName() const
{
    switch (m_value) {
    case grid:
        return QStringLiteral("square.grid.2x2");
    case focus:
        return QStringLiteral("rectangle.leadinghalf.inset.filled");
    case stage:
        return QStringLiteral("rectangle.tophalf.inset.filled");
    case strip:
        return QStringLiteral("rectangle.split.3x1");
    case pip:
        return QStringLiteral("pip");
    }
    Q_UNREACHABLE();
    return QString();
}

QList<QRectF> MultiviewLayout::frames(int count, int focusedIndex, QSizeF size) const
{
    if (count < 1)
        return {};
    const double w = size.width();
    const double h = size.height();
    const bool landscape = w >= h;
    // With three pictures, -1 becomes 0 and 7 becomes 2. An index left out of range would match no
    // slot, so no picture would be large and one would be placed a position too far.
    const int focused = focusedIndex < 1 ? 0 : std::min(focusedIndex, count - 1);
    // This is 0 for a single picture, which is why focus and stage return the whole area before
    // their divisions.
    const double others = count - 1;
    const QRectF whole(0, 0, w, h);

    switch (m_value) {
    case grid:
        return gridFrames(count, landscape, w, h);
    case focus:
        if (count == 1)
            return { whole };
        if (landscape) {
            // In an area of 1000 by 600 with three pictures, the large one is 700 by 600 and the
            // others are 300 by 300 at x 700, with y 0 and 300.
            const double mainWidth = kFocusLandscapeWidth * w;
            return emphasised(count, focused, QRectF(0, 0, mainWidth, h),
                [&](int j) { return QRectF(mainWidth, j * h / others, w - mainWidth, h / others); });
        } else {
            const double mainHeight = kFocusPortraitHeight * h;
            return emphasised(count, focused, QRectF(0, 0, w, mainHeight),
                [&](int j) { return QRectF(j * w / others, mainHeight, w / others, h - mainHeight); });
        }
    case stage: {
        if (count == 1)
            return { whole };
        // In an area of 1000 by 500 with three pictures, the stage is 370 high and the band below
        // holds two pictures of 500 by 130.
        const double stageHeight = (landscape ? kStageLandscapeHeight : kStagePortraitHeight) * h;
        return emphasised(count, focused, QRectF(0, 0, w, stageHeight),
            [&](int j) { return QRectF(j * w / others, stageHeight, w / others, h - stageHeight); });
    }
    case strip: {
        QList<QRectF> frames;
        for (int i = 0; i < count; ++i) {
            // The focused index plays no part here. Three pictures in 900 by 600 become columns
            // 300 wide; in 600 by 900 they become rows 300 high.
            frames.append(landscape ? QRectF(i * w / count, 0, w / count, h) : QRectF(0, i * h / count, w, h / count));
        }
        return frames;
    }
    case pip: {
        // The margin comes from the shorter side, so the gap to the right edge equals the gap to
        // the bottom edge.
        const double margin = kPipMargin * std::min(w, h);
        const double insetWidth = (landscape ? kPipLandscapeWidth : kPipPortraitWidth) * w;
        // The height follows from the width at 16:9, whatever the shape of the area.
        const double insetHeight = insetWidth * 9 / 16;
        // Insets stack upwards from the bottom right corner, half a margin apart. In 1600 by 900
        // the margin is 36 and an inset is 352 by 198, so the first lies at x 1212, y 666 and the
        // next at y 450. They overlap the full-size picture, and as the list is in slot order, its
        // order does not tell which picture belongs on top.
        return emphasised(count, focused, whole, [&](int j) {
            return QRectF(w - margin - insetWidth, h - margin - insetHeight - j * (insetHeight + margin / 2),
                insetWidth, insetHeight);
        });
    }
    }
    Q_UNREACHABLE();
    return {};
}

size_t qHash(MultiviewLayout layout, size_t seed) noexcept
{
    // Hashes the raw text, so reordering the enum leaves the input to the hash unchanged.
    return qHash(layout.rawValue(), seed);
}
