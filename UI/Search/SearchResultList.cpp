/*
 * Names the extra roles for RowList in the order of the Roles enum.
 */
#include "UI/Search/SearchResultList.h"

SearchResultList::SearchResultList(QObject *parent)
    : RowList({ "group", "start", "stop", "channelID" }, parent)
{ }
