/*
 * Holds the tabs as one constant table and finds them by identifier in a linear scan, which hands
 * out pointers into that table. The table is built at the first call and never changed, so the
 * pointers stay valid until the program ends.
 */
#include "UI/Shell/MainTab.h"

#include <QCoreApplication>

const QList<MainTab::Tab> &MainTab::tabs()
{
    // The titles are translated once, when the table is built; a translator installed later does
    // not change them.
    static const QList<Tab> table {
        { Case::home, QStringLiteral("home"), QCoreApplication::translate("MainTab", "Jetzt"),
            QStringLiteral("house.fill") },
        { Case::live, QStringLiteral("live"), QCoreApplication::translate("MainTab", "Live"),
            QStringLiteral("dot.radiowaves.left.and.right") },
        { Case::movies, QStringLiteral("movies"), QCoreApplication::translate("MainTab", "Filme"),
            QStringLiteral("film.fill") },
        { Case::series, QStringLiteral("series"), QCoreApplication::translate("MainTab", "Serien"),
            QStringLiteral("rectangle.stack.fill") },
        { Case::library, QStringLiteral("library"), QCoreApplication::translate("MainTab", "Mediathek"),
            QStringLiteral("books.vertical.fill") },
        // The search tab carries the search symbol that every search field shows.
        { Case::search, QStringLiteral("search"), QCoreApplication::translate("MainTab", "Suchen"),
            QStringLiteral("magnifyingglass") },
    };
    return table;
}

const MainTab::Tab *MainTab::find(const QString &identifier)
{
    for (const Tab &tab : tabs()) {
        if (tab.identifier == identifier)
            return &tab;
    }
    // Also the result for "settings", which has no row.
    return nullptr;
}
