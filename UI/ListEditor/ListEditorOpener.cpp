/*
 * Holds the callback that opens the editor and converts between a page's raw value, title and
 * picker place. Titles and places both follow the order of ListEditorPage::allCases(), so an index
 * fits either list.
 */
#include "UI/ListEditor/ListEditorOpener.h"

#include <algorithm>

ListEditorOpener::ListEditorOpener(QObject *parent)
    : QObject(parent)
    , m_open([](ListEditorPage) {})
{ }

void ListEditorOpener::setOpen(Open open)
{
    // An empty function is replaced by one that does nothing, as calling an empty std::function
    // would throw.
    m_open = open ? std::move(open) : Open([](ListEditorPage) {});
}

void ListEditorOpener::open(ListEditorPage page) const
{
    m_open(page);
}

void ListEditorOpener::open(const QString &page) const
{
    if (const std::optional<ListEditorPage> chosen = ListEditorPage::fromRawValue(page))
        m_open(*chosen);
}

QStringList ListEditorOpener::pages()
{
    QStringList pages;
    for (const ListEditorPage page : ListEditorPage::allCases())
        pages.append(page.rawValue());
    return pages;
}

QStringList ListEditorOpener::pageTitles()
{
    QStringList titles;
    for (const ListEditorPage page : ListEditorPage::allCases())
        titles.append(page.title());
    return titles;
}

QString ListEditorOpener::pageOrFirst(const QString &page)
{
    return ListEditorPage::fromRawValue(page).value_or(ListEditorPage::categories).rawValue();
}

int ListEditorOpener::pageIndex(const QString &page)
{
    // An unknown text becomes categories before the search, so it gets that page's place.
    return int(pages().indexOf(pageOrFirst(page)));
}

QString ListEditorOpener::pageAt(int index)
{
    const QStringList all = pages();
    return index >= 0 && index < all.size() ? all.at(index) : all.first();
}

QSizeF ListEditorOpener::sheetSize(std::optional<QSizeF> content)
{
    if (!content)
        return QSizeF(820, 760);
    // The upper limit applies first, then the lower. Content of 1000 by 600 gives 820 by 448;
    // content of 350 by 400 would give 270 by 248 and is raised to 320 by 280.
    qreal width = std::min<qreal>(content->width() - 80, 820);
    if (width <= 320)
        width = 320;
    qreal height = std::min<qreal>(content->height() - 152, 760);
    if (height <= 280)
        height = 280;
    return QSizeF(width, height);
}
