/*
 * Applies the header's templates to GroupArea and TileSize under plain names, because QML cannot
 * call a template; cases cross that border as int.
 */
#include "UI/ListEditor/PickerCaseRows.h"

#include "Core/Records/GroupArea.h"
#include "Core/Records/TileSize.h"

PickerCaseRows::PickerCaseRows(QObject *parent)
    : QObject(parent)
{ }

QList<QString> PickerCaseRows::groupAreaTitles()
{
    return titles<GroupArea>();
}

QList<QString> PickerCaseRows::tileSizeTitles()
{
    return titles<TileSize>();
}

// An index is a place in allCases(), not the number of the case.
int PickerCaseRows::groupAreaIndex(int area)
{
    return indexOf<GroupArea>(area);
}

int PickerCaseRows::groupAreaAt(int index)
{
    return caseAt<GroupArea>(index);
}

int PickerCaseRows::tileSizeIndex(int size)
{
    return indexOf<TileSize>(size);
}

int PickerCaseRows::tileSizeAt(int index)
{
    return caseAt<TileSize>(index);
}
