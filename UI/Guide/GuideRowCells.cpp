/*
 * Keeps one grid row's list of cells in step with the guide model: each property change or model
 * signal leads to refresh(), which asks the model for the cells anew and hands the whole list to
 * setRows(). The callers differ only in whether surplus rows are kept as hidden ones or dropped.
 * Between classBegin() and componentComplete() refreshes are skipped, and the latter makes up for
 * them with one.
 */
#include "UI/Guide/GuideRowCells.h"

namespace {

RowList::Row hiddenCell(int position)
{
    RowList::Row row;
    row.id = QString::number(position);
    row.extra = { 0.0, 0.0, 0.0, false, false, false };
    return row;
}

} // namespace

// The order of these roles must match the order of the values in every row's extra, here and in
// hiddenCell().
GuideRowCells::GuideRowCells(QObject *parent)
    : RowList({ QByteArrayLiteral("cellX"), QByteArrayLiteral("cellWidth"), QByteArrayLiteral("start"),
                  QByteArrayLiteral("airs"), QByteArrayLiteral("canCatchUp"), QByteArrayLiteral("shown") },
        parent)
{ }

GuideRowCells::~GuideRowCells() = default;

void GuideRowCells::setGuide(GuideViewModel *guide)
{
    if (guide == m_guide)
        return;
    // The old guide's connections go first, or its signals would keep refreshing a row that now
    // shows another guide.
    m_connections.clear();
    m_guide = guide;
    if (guide) {
        m_connections.add(connect(guide, &GuideViewModel::windowStartChanged, this, &GuideRowCells::refreshKeeping));
        m_connections.add(connect(guide, &GuideViewModel::programmesChanged, this, &GuideRowCells::refreshDropping));
        m_connections.add(connect(guide, &GuideViewModel::channelsChanged, this, &GuideRowCells::refreshDropping));
    }
    Q_EMIT guideChanged();
    refresh(Surplus::Drop);
}

void GuideRowCells::setChannelID(const QString &channelID)
{
    if (channelID == m_channelID)
        return;
    m_channelID = channelID;
    Q_EMIT channelIDChanged();
    refresh(Surplus::Drop);
}

void GuideRowCells::setTimelineWidth(double width)
{
    if (width == m_timelineWidth)
        return;
    m_timelineWidth = width;
    Q_EMIT timelineWidthChanged();
    refresh(Surplus::Keep);
}

void GuideRowCells::setNow(double now)
{
    if (now == m_now)
        return;
    m_now = now;
    Q_EMIT nowChanged();
    // The clock can tick while a moved window still waits for its programmes, so hidden cells must
    // survive this refresh too.
    refresh(Surplus::Keep);
}

void GuideRowCells::classBegin()
{
    m_isBuilding = true;
}

void GuideRowCells::componentComplete()
{
    m_isBuilding = false;
    refresh(Surplus::Drop);
}

void GuideRowCells::refresh(Surplus surplus)
{
    if (m_isBuilding)
        return;
    QList<Row> rows;
    if (m_guide) {
        const QList<GuideViewModel::RowCell> cells = m_guide->rowCells(m_channelID, m_timelineWidth, Instant(m_now));
        rows.reserve(cells.size());
        for (const GuideViewModel::RowCell &cell : cells) {
            Row row;
            row.id = QString::number(rows.size());
            row.title = cell.title;
            row.extra = { cell.x, cell.width, cell.start, cell.airs, cell.canCatchUp, true };
            rows.append(std::move(row));
        }
    }
    if (surplus == Surplus::Keep) {
        // If seven rows exist and only two cells remain, five hidden ones with ids 2 to 6 are
        // appended, so the row count never shrinks here.
        while (rows.size() < count())
            rows.append(hiddenCell(int(rows.size())));
    }
    setRows(std::move(rows));
}
