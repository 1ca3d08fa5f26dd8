#pragma once

#include "Core/Records/AccentChoice.h"
#include "Core/Records/AppearanceMode.h"
#include "Core/Records/AspectMode.h"
#include "Core/Records/GroupArea.h"
#include "Core/Records/HomeSection.h"
#include "Core/Records/MultiviewLayout.h"
#include "Core/Records/SearchScope.h"
#include "Core/Records/TileSize.h"

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

// The German titles (and symbol names) of the records' enumerations, for views: a choice row or
// segmented control shows Titles.aspectMode(AspectMode.fill). Stateless: the one singleton of the
// modules beside Theme, since a title belongs to no model.
class Titles : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    explicit Titles(QObject *parent = nullptr);

    Q_INVOKABLE static QString accentChoice(AccentChoice::Value value);
    Q_INVOKABLE static QString appearanceMode(AppearanceMode::Value value);
    Q_INVOKABLE static QString aspectMode(AspectMode::Value value);
    Q_INVOKABLE static QString groupArea(GroupArea::Value value);
    Q_INVOKABLE static QString homeSection(HomeSection::Value value);
    Q_INVOKABLE static QString homeSectionSymbol(HomeSection::Value value);
    Q_INVOKABLE static QString multiviewLayout(MultiviewLayout::Value value);
    Q_INVOKABLE static QString multiviewLayoutSymbol(MultiviewLayout::Value value);
    Q_INVOKABLE static QString searchScope(SearchScope::Value value);
    Q_INVOKABLE static QString tileSize(TileSize::Value value);
};
