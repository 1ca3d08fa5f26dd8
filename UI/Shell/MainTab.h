#pragma once

#include <QList>
#include <QString>

// The areas of the main tab view, in the order they are first shown. `settings` belongs to no
// tab: the settings open as a sheet.
class MainTab
{
public:
    enum class Case { home, live, movies, series, library, settings, search };

    struct Tab
    {
        Case value;
        // Keeps the tab's place in the stored customisation.
        QString identifier;
        QString title;
        // Empty: the tab shows no symbol of its own.
        QString symbol;
    };

    // Home, live, movies, series, library, search.
    static const QList<Tab> &tabs();
    // The tab of this identifier; nothing for an unknown one.
    static const Tab *find(const QString &identifier);
    static QString homeIdentifier() { return QStringLiteral("home"); }
};
