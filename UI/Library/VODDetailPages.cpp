/*
 * Wraps the player in a new bridge, which copes with a player that goes first, and hands it to the
 * series or film model.
 */
#include "UI/Library/VODDetailPages.h"

#include "UI/Library/MovieDetailModel.h"
#include "UI/Library/SeriesDetailModel.h"
#include "UI/Library/VODPlayerBridge.h"

ScreenModel *openVODDetail(const VODItem &item, VODCatalogModel *catalog, VODPlayerModel *player, QObject *page)
{
    const auto bridge = std::make_shared<VODPlayerBridge>(player);
    if (item.kind == VODKind::series)
        return new SeriesDetailModel(item, catalog, bridge, page);
    return new MovieDetailModel(item, catalog, bridge, page);
}
