/*
 * Holds the settings hub's tiles as a table of UTF-8 literals and computes its column count.
 * tiles() turns each row of table() into a map for QML and keeps the order, so the table alone
 * decides what is shown. columnCount() works from the widths only.
 */
#include "UI/Settings/SettingsHubTiles.h"

#include "Core/Runtime/Text.h"

#include <QVariantMap>

#include <algorithm>
#include <cmath>

QList<SettingsHubTiles::Tile> SettingsHubTiles::table()
{
    return {
        { "antenna.radiowaves.left.and.right", "Quellen", "Playlists, wechseln, entfernen", "SourcesPage.qml" },
        { "list.bullet", "Listen & Ordner", "Startseite, Favoriten, Kanalnummern", "ListsPage.qml" },
        { "lock", "Kindersicherung", "PIN, gesperrte Kategorien", "ParentalPage.qml" },
        { "circle.lefthalf.filled", "Darstellung", "Kachelgrösse, Sendernamen, Sprache", "AppearancePage.qml" },
        { "play", "Wiedergabe", "Seitenverhältnis, Puffer, Start", "PlaybackPage.qml" },
        { "calendar", "Programmführer", "Zeitversatz, Zeitzone", "GuidePage.qml" },
        { "externaldrive", "Daten", "Aktualisieren, Cache leeren", "DataPage.qml" },
        { "desktopcomputer", "Sync", "Per Backup übertragen", "SyncPage.qml" },
        { "arrow.down.doc", "Backup", "Exportieren, wiederherstellen", "BackupPage.qml" },
        { "info.circle", "Über Ondivo+", "Version, Lizenzen, ZUVO LAB", "AboutPage.qml" },
    };
}

QVariantList SettingsHubTiles::tiles()
{
    QVariantList list;
    for (const Tile &tile : table()) {
        list.append(QVariantMap {
            { QStringLiteral("icon"), Text::fromUtf8(tile.icon) },
            { QStringLiteral("title"), Text::fromUtf8(tile.title) },
            { QStringLiteral("subtitle"), Text::fromUtf8(tile.subtitle) },
            { QStringLiteral("page"), Text::fromUtf8(tile.page) },
        });
    }
    return list;
}

int SettingsHubTiles::columnCount(double width, double minimum, double spacing)
{
    // The negated comparisons also catch NaN, which compares false with everything.
    if (!(width > 0) || !(minimum + spacing > 0))
        return 1;
    // Columns number one more than the gaps between them, so one spacing is added to the width
    // before dividing: 1200 with 300 and 12 gives 1212 / 312 = 3.88, hence 3 columns.
    return std::max(1, static_cast<int>(std::floor((width + spacing) / (minimum + spacing))));
}
