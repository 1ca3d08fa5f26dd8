/*
 * Turns a bare enumeration value into its display text by wrapping it in a temporary of the record
 * class and asking that for its title or symbol name. The wording thus stays with the record, and
 * a new enumeration value needs no change here. No instance is touched, so C++ code can call these
 * through the class alone.
 */
#include "UI/Shared/Titles.h"

Titles::Titles(QObject *parent)
    : QObject(parent)
{ }

QString Titles::accentChoice(AccentChoice::Value value)
{
    return AccentChoice(value).title();
}

QString Titles::appearanceMode(AppearanceMode::Value value)
{
    return AppearanceMode(value).title();
}

QString Titles::aspectMode(AspectMode::Value value)
{
    return AspectMode(value).title();
}

QString Titles::groupArea(GroupArea::Value value)
{
    return GroupArea(value).title();
}

QString Titles::homeSection(HomeSection::Value value)
{
    return HomeSection(value).title();
}

QString Titles::homeSectionSymbol(HomeSection::Value value)
{
    return HomeSection(value).symbolName();
}

QString Titles::multiviewLayout(MultiviewLayout::Value value)
{
    return MultiviewLayout(value).title();
}

QString Titles::multiviewLayoutSymbol(MultiviewLayout::Value value)
{
    return MultiviewLayout(value).symbolName();
}

QString Titles::searchScope(SearchScope::Value value)
{
    return SearchScope(value).title();
}

QString Titles::tileSize(TileSize::Value value)
{
    return TileSize(value).title();
}
