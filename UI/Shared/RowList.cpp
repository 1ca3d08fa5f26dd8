/*
 * Holds the rows of a list model and turns them into a new list by the smallest steps it can
 * announce to views. setRows does nothing for an equal list and otherwise chooses between a reset
 * and three passes over m_rows: removeMissing, moveInto, insertAndChange. Their order matters:
 * moveInto expects only rows that the new list also has, and insertAndChange expects those rows to
 * stand in the new order already.
 */
#include "UI/Shared/RowList.h"

#include <QHash>
#include <QSet>

#include <algorithm>

namespace {

// The roles in which two versions of one row differ.
QList<int> changedRoles(const RowList::Row &before, const RowList::Row &after)
{
    QList<int> roles;
    // data() answers both roles with the title, so both have to be reported. The id is not
    // compared, since the caller pairs rows of equal id.
    if (before.title != after.title)
        roles << Qt::DisplayRole << RowList::TitleRole;
    if (before.subtitle != after.subtitle)
        roles << RowList::SubtitleRole;
    if (before.image != after.image)
        roles << RowList::ImageRole;
    if (before.fraction != after.fraction)
        roles << RowList::FractionRole;
    if (before.watched != after.watched)
        roles << RowList::WatchedRole;
    // The lists may differ in length. value() yields an invalid QVariant past the end, so going
    // from {1, 2} to {1} reports ExtraRole + 1.
    const qsizetype extras = std::max(before.extra.size(), after.extra.size());
    for (qsizetype index = 0; index < extras; ++index) {
        if (before.extra.value(index) != after.extra.value(index))
            roles << RowList::ExtraRole + int(index);
    }
    return roles;
}

// Fills ids on the way and stops at the first repeat, so the set is complete only when the result
// is true.
bool hasUniqueIDs(const QList<RowList::Row> &rows, QSet<QString> &ids)
{
    ids.reserve(rows.size());
    for (const RowList::Row &row : rows) {
        if (ids.contains(row.id))
            return false;
        ids.insert(row.id);
    }
    return true;
}

} // namespace

RowList::RowList(QList<QByteArray> extraRoleNames, QObject *parent)
    : QAbstractListModel(parent)
    , m_extraRoleNames(std::move(extraRoleNames))
{ }

int RowList::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

QVariant RowList::data(const QModelIndex &index, int role) const
{
    // Turns away indexes of another model, out of range or with a parent, so that at() below stays
    // in bounds.
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const Row &row = m_rows.at(index.row());
    switch (role) {
    case Qt::DisplayRole:
    case TitleRole:
        return row.title;
    case IdRole:
        return row.id;
    case SubtitleRole:
        return row.subtitle;
    case ImageRole:
        return row.image;
    case FractionRole:
        return row.fraction;
    case WatchedRole:
        return row.watched;
    default:
        // A row may carry fewer extra values than there are names; value() then gives an invalid
        // QVariant.
        if (role >= ExtraRole && role - ExtraRole < m_extraRoleNames.size())
            return row.extra.value(role - ExtraRole);
        return {};
    }
}

QHash<int, QByteArray> RowList::roleNames() const
{
    QHash<int, QByteArray> names {
        { IdRole, "rowID" },
        { TitleRole, "title" },
        { SubtitleRole, "subtitle" },
        { ImageRole, "image" },
        { FractionRole, "fraction" },
        { WatchedRole, "watched" },
    };
    for (qsizetype index = 0; index < m_extraRoleNames.size(); ++index)
        names.insert(ExtraRole + int(index), m_extraRoleNames.at(index));
    return names;
}

// Searches from the front, so the first match wins if an id is repeated.
int RowList::indexOf(const QString &id) const
{
    for (qsizetype index = 0; index < m_rows.size(); ++index) {
        if (m_rows.at(index).id == id)
            return int(index);
    }
    return -1;
}

void RowList::setRows(QList<Row> rows)
{
    if (rows == m_rows)
        return;
    const int countBefore = count();
    QSet<QString> oldIDs;
    QSet<QString> newIDs;
    // An empty list shares no id, so the first filling and a complete emptying are resets too. If
    // the shown ids repeat, newIDs stays empty, which the reset does not mind.
    const bool keyed = hasUniqueIDs(m_rows, oldIDs) && hasUniqueIDs(rows, newIDs) && oldIDs.intersects(newIDs);
    if (!keyed) {
        beginResetModel();
        m_rows = std::move(rows);
        endResetModel();
    } else {
        removeMissing(newIDs);
        moveInto(rows);
        insertAndChange(std::move(rows));
    }
    // Sent once, after the last step, so that a handler finds the finished list.
    if (count() != countBefore)
        Q_EMIT countChanged();
}

// Removes the rows whose id is gone, each run of neighbours at once, from the end so that the
// indices still to come stay valid.
void RowList::removeMissing(const QSet<QString> &kept)
{
    int index = int(m_rows.size()) - 1;
    while (index >= 0) {
        if (kept.contains(m_rows.at(index).id)) {
            --index;
            continue;
        }
        const int last = index;
        // With a, b, c, d shown and a, d kept, last is 2 and index falls to 1: b and c go in one
        // removal.
        while (index > 0 && !kept.contains(m_rows.at(index - 1).id))
            --index;
        beginRemoveRows(QModelIndex(), index, last);
        m_rows.remove(index, last - index + 1);
        endRemoveRows();
        --index;
    }
}

// Puts the remaining rows into the order they have in the new list with the fewest moves: the
// longest run of rows already in order stays, every other row moves once, to just behind the
// row that precedes it in the new order.
void RowList::moveInto(const QList<Row> &order)
{
    QHash<QString, int> rank;
    rank.reserve(m_rows.size());
    for (const Row &row : m_rows)
        rank.insert(row.id, -1);
    QList<QString> wanted;
    wanted.reserve(m_rows.size());
    // New ids are skipped, so ranks count kept rows only, from 0 without gaps. After removeMissing
    // every -1 gets replaced here.
    for (const Row &row : order) {
        const auto found = rank.find(row.id);
        if (found != rank.end()) {
            *found = int(wanted.size());
            wanted.append(row.id);
        }
    }

    // The longest increasing run of ranks in the current order (patience sorting).
    const int size = int(m_rows.size());
    // tails[k] is the index of the row with the lowest rank that ends a run of k + 1 rows;
    // previous links each row to the one before it in its run. With a, b, c, d shown and d, a, b,
    // c wanted, the ranks are 1, 2, 3, 0 and tails ends as 3, 1, 2. Walking back from 2 keeps c,
    // b, a, so only d moves.
    QList<int> tails;
    QList<int> previous(size, -1);
    for (int index = 0; index < size; ++index) {
        const int value = rank.value(m_rows.at(index).id);
        const auto slot = std::lower_bound(tails.begin(), tails.end(), value,
            [&](int tail, int wantedRank) { return rank.value(m_rows.at(tail).id) < wantedRank; });
        if (slot != tails.begin())
            previous[index] = *(slot - 1);
        if (slot == tails.end())
            tails.append(index);
        else
            *slot = index;
    }
    QSet<QString> staying;
    for (int index = tails.isEmpty() ? -1 : tails.last(); index >= 0; index = previous.at(index))
        staying.insert(m_rows.at(index).id);
    if (staying.size() == size)
        return;

    // Looked up afresh each time, because every move shifts other rows.
    const auto currentIndex = [this](const QString &id) {
        for (int index = 0; index < m_rows.size(); ++index) {
            if (m_rows.at(index).id == id)
                return index;
        }
        return -1;
    };
    // Going up in the new order means the predecessor is already in place.
    for (int position = 0; position < wanted.size(); ++position) {
        if (staying.contains(wanted.at(position)))
            continue;
        const int from = currentIndex(wanted.at(position));
        int to = 0;
        if (position > 0) {
            const int predecessor = currentIndex(wanted.at(position - 1));
            // Taking a row from before its predecessor shifts that one down by one. For a, b, c
            // into b, c, a, row a goes from 0 to 2, announced as destination 3.
            to = from > predecessor ? predecessor + 1 : predecessor;
        }
        // beginMoveRows refuses a move onto the same place, and endMoveRows must not follow a
        // refusal.
        if (to == from)
            continue;
        // Qt names the destination by the row it lands before, counted before the move.
        beginMoveRows(QModelIndex(), from, from, QModelIndex(), to > from ? to + 1 : to);
        m_rows.move(from, to);
        endMoveRows();
    }
}

// With the kept rows in order, inserts the new ones in runs and reports the kept rows whose
// values changed, in runs of neighbours with the same roles.
void RowList::insertAndChange(QList<Row> rows)
{
    int runStart = -1;
    QList<int> runRoles;
    const auto closeRun = [&](int end) {
        if (runStart >= 0)
            changeRange(runStart, end, runRoles);
        runStart = -1;
        runRoles.clear();
    };
    int index = 0;
    while (index < rows.size()) {
        // As kept rows are in order, a different id here can only mean a new row.
        if (index >= m_rows.size() || m_rows.at(index).id != rows.at(index).id) {
            // A pending run has to end here, or its range would take in the inserted rows.
            closeRun(index - 1);
            // Every row up to the next kept one is new.
            const QString nextKept = index < m_rows.size() ? m_rows.at(index).id : QString();
            int last = index;
            // With a, c shown and a, x, y, c wanted, index 1 gives last 2, and the loop resumes at
            // 3, where c matches. With no kept row left, the run reaches the end.
            while (last + 1 < rows.size() && (index >= m_rows.size() || rows.at(last + 1).id != nextKept))
                ++last;
            beginInsertRows(QModelIndex(), index, last);
            for (int row = index; row <= last; ++row)
                m_rows.insert(row, std::move(rows[row]));
            endInsertRows();
            index = last + 1;
            continue;
        }
        const QList<int> roles = changedRoles(m_rows.at(index), rows.at(index));
        // changedRoles lists roles in a fixed order, so comparing the lists is enough. An
        // unchanged row also ends the run.
        if (roles.isEmpty() || roles != runRoles)
            closeRun(index - 1);
        if (!roles.isEmpty()) {
            m_rows[index] = std::move(rows[index]);
            if (runStart < 0) {
                runStart = index;
                runRoles = roles;
            }
        }
        ++index;
    }
    closeRun(index - 1);
}

void RowList::changeRange(int first, int last, const QList<int> &roles)
{
    Q_EMIT dataChanged(index(first), index(last), roles);
}
