#pragma once

#include <QObject>
#include <QString>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

// The ten tiles of the settings hub in display order, each with its symbol, title, subtitle and
// the page file it opens, and the hub's column rule.
class SettingsHubTiles : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    // Maps with "icon", "title", "subtitle" and "page" (a file of this module).
    Q_PROPERTY(QVariantList tiles READ tiles CONSTANT)

public:
    struct Tile
    {
        const char *icon;
        const char *title;
        const char *subtitle;
        const char *page;
    };

    static constexpr double minimumColumnWidth = 300;
    static constexpr double gap = 12;
    static constexpr double horizontalPadding = 60;
    static constexpr double verticalPadding = 24;
    static constexpr double maximumWidth = 1200;

    using QObject::QObject;

    static QList<Tile> table();
    static QVariantList tiles();

    // Columns of at least `minimum` wide with `gap` between them in `width`; one at the least,
    // however narrow.
    Q_INVOKABLE static int columnCount(double width, double minimum = minimumColumnWidth, double spacing = gap);
};
