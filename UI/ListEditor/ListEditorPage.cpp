/*
 * Gives the pages of the list editor their text form and title, and finds a page from its text by
 * comparing it with rawValue() of each entry in allCases(), so a new page belongs in both switches
 * and in that list.
 */
#include "UI/ListEditor/ListEditorPage.h"

QString ListEditorPage::rawValue() const
{
    switch (m_value) {
    case categories:
        return QStringLiteral("categories");
    case channels:
        return QStringLiteral("channels");
    case home:
        return QStringLiteral("home");
    }
    // Reached only with a number outside the enumeration; the null string keeps the function
    // defined there.
    return {};
}

std::optional<ListEditorPage> ListEditorPage::fromRawValue(QStringView rawValue)
{
    for (const ListEditorPage page : allCases()) {
        if (page.rawValue() == rawValue)
            return page;
    }
    return std::nullopt;
}

QList<ListEditorPage> ListEditorPage::allCases()
{
    return { categories, channels, home };
}

QString ListEditorPage::title() const
{
    switch (m_value) {
    case categories:
        return QStringLiteral("Kategorien");
    case channels:
        return QStringLiteral("Sender");
    case home:
        return QStringLiteral("Jetzt");
    }
    return {};
}
