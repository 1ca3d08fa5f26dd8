#pragma once

#include "Core/Records/VODItem.h"
#include "UI/Library/VODCatalogModel.h"
#include "UI/Player/VODPlayerModel.h"
#include "UI/Shared/ScreenModel.h"

#include <QObject>

// The model of the page that an item opens: the series page's for a series, the film page's for
// a movie, over the catalog of the item's kind and the session's movie player. The page owns it
// (it is the model's parent), so the model goes with the page.
ScreenModel *openVODDetail(const VODItem &item, VODCatalogModel *catalog, VODPlayerModel *player, QObject *page);
