/*
 * Turns the catalog's groups into rows and replaces the whole list in one call.
 */
#include "UI/Library/VODGroupList.h"

VODGroupList::VODGroupList(QObject *parent)
    : RowList({ "count" }, parent)
{ }

void VODGroupList::setGroups(const QList<ChannelGroup> &groups)
{
    QList<Row> rows;
    rows.reserve(groups.size());
    for (const ChannelGroup &group : groups) {
        Row row;
        row.id = group.name;
        row.title = group.name;
        // The single extra value stands under the constructor's "count" role.
        row.extra = { group.channelCount };
        rows.append(std::move(row));
    }
    setRows(std::move(rows));
}
