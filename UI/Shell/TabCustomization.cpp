/*
 * Turns the stored JSON into a tab order and a set of hidden tabs, and turns every edit back into
 * JSON and rows. The constructor decodes the stored text; move(), setHidden() and reset() then
 * edit m_order or m_hidden and finish in changed(), which rebuilds both row lists, saves and
 * signals. m_order holds the identifiers of the whole table, hidden ones included, and the visible
 * tabs are derived from it on demand.
 */
#include "UI/Shell/TabCustomization.h"

#include "Core/Runtime/Text.h"
#include "UI/Shell/MainTab.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>

namespace {

const QString kOrder = QStringLiteral("order");
const QString kHidden = QStringLiteral("hidden");
const QString kSidebar = QStringLiteral("sidebar");

QStringList tableOrder()
{
    QStringList order;
    for (const MainTab::Tab &tab : MainTab::tabs())
        order.append(tab.identifier);
    return order;
}

// Known identifiers of a JSON array, each once, in the array's order.
QStringList knownIdentifiers(const QJsonValue &value)
{
    QStringList identifiers;
    for (const QJsonValue &entry : value.toArray()) {
        const QString identifier = entry.toString();
        if (MainTab::find(identifier) && !identifiers.contains(identifier))
            identifiers.append(identifier);
    }
    return identifiers;
}

}

// changed() also writes a tidied form back when the stored text held unknown, repeated or unnamed
// tabs.
TabCustomization::TabCustomization(UserDefaults defaults, QObject *parent)
    : QObject(parent)
    , m_defaults(std::move(defaults))
    , m_tabs(std::make_unique<RowList>(QList<QByteArray> { "isHidden" }))
    , m_visibleTabs(std::make_unique<RowList>(QList<QByteArray> { "isHidden" }))
{
    Decoded stored = decode(m_defaults.text(defaultsKey()).toUtf8());
    m_order = std::move(stored.order);
    m_hidden = std::move(stored.hidden);
    m_usesSidebar = stored.usesSidebar;
    changed();
}

TabCustomization::~TabCustomization() = default;

// QJsonObject keeps its keys sorted, so equal customisations give equal text, which the comparison
// in changed() relies on.
QByteArray TabCustomization::encode(const QStringList &order, const QStringList &hidden, bool usesSidebar)
{
    QJsonObject object;
    object.insert(kOrder, QJsonArray::fromStringList(order));
    object.insert(kHidden, QJsonArray::fromStringList(hidden));
    object.insert(kSidebar, usesSidebar);
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

TabCustomization::Decoded TabCustomization::decode(const QByteArray &stored)
{
    Decoded decoded;
    const QJsonObject object = QJsonDocument::fromJson(stored).object();
    decoded.order = knownIdentifiers(object.value(kOrder));
    // With a table of A, B, C and a stored order of C, X, C, the reading gives C, and this loop
    // adds A and B: C, A, B.
    for (const QString &identifier : tableOrder()) {
        if (!decoded.order.contains(identifier))
            decoded.order.append(identifier);
    }
    decoded.hidden = knownIdentifiers(object.value(kHidden));
    // Both lists hold known identifiers without repeats, so equal sizes mean that everything is
    // hidden. Of three tabs, two hidden ones are kept, but three clear the list and show all.
    if (decoded.hidden.size() >= decoded.order.size())
        decoded.hidden.clear();
    decoded.usesSidebar = object.value(kSidebar).toBool(true);
    return decoded;
}

QStringList TabCustomization::visibleIdentifiers() const
{
    QStringList visible;
    for (const QString &identifier : m_order) {
        if (!m_hidden.contains(identifier))
            visible.append(identifier);
    }
    return visible;
}

void TabCustomization::setUsesSidebar(bool usesSidebar)
{
    if (usesSidebar == m_usesSidebar)
        return;
    m_usesSidebar = usesSidebar;
    // Saved here and not through changed(), because the rows do not depend on the form and
    // tabsChanged would announce nothing new.
    m_defaults.setText(defaultsKey(), Text::fromUtf8(encode(m_order, m_hidden, m_usesSidebar)));
    Q_EMIT usesSidebarChanged();
}

void TabCustomization::move(const QString &identifier, int step)
{
    const qsizetype from = m_order.indexOf(identifier);
    if (from < 0)
        return;
    // With five tabs, a step of 4 from index 3 gives 7 and is held at 4; a step of -9 gives -6 and
    // is held at 0. Hidden tabs count as places, so passing one leaves the visible order as it
    // was.
    const qsizetype to = std::clamp<qsizetype>(from + step, 0, m_order.size() - 1);
    if (to == from)
        return;
    m_order.move(from, to);
    changed();
}

void TabCustomization::setHidden(const QString &identifier, bool hidden)
{
    if (!MainTab::find(identifier) || hidden == m_hidden.contains(identifier))
        return;
    if (hidden) {
        // The tab asked for is itself still visible here, so a count of one means it is the last.
        if (visibleIdentifiers().size() <= 1)
            return;
        m_hidden.append(identifier);
    } else {
        // Its place in m_order was kept while it was hidden, so it reappears there.
        m_hidden.removeAll(identifier);
    }
    changed();
}

void TabCustomization::reset()
{
    if (m_order == tableOrder() && m_hidden.isEmpty())
        return;
    m_order = tableOrder();
    m_hidden.clear();
    changed();
}

QString TabCustomization::shownTab(const QString &identifier) const
{
    const QStringList visible = visibleIdentifiers();
    if (visible.contains(identifier))
        return identifier;
    return visible.value(0, MainTab::homeIdentifier());
}

void TabCustomization::changed()
{
    QList<RowList::Row> all;
    QList<RowList::Row> visible;
    for (const QString &identifier : std::as_const(m_order)) {
        // The result is used without a check, so whatever enters m_order must be an identifier the
        // table knows.
        const MainTab::Tab *tab = MainTab::find(identifier);
        RowList::Row row;
        row.id = identifier;
        row.title = tab->title;
        row.subtitle = tab->symbol;
        const bool isHidden = m_hidden.contains(identifier);
        row.extra = { isHidden };
        // Copied before the move below empties the row.
        if (!isHidden)
            visible.append(row);
        all.append(std::move(row));
    }
    m_tabs->setRows(std::move(all));
    m_visibleTabs->setRows(std::move(visible));
    const QString stored = Text::fromUtf8(encode(m_order, m_hidden, m_usesSidebar));
    // Writes only a text that differs, and leaves the defaults empty while the arrangement is
    // still the table's own with the sidebar.
    if (m_defaults.text(defaultsKey()) != stored
        && !(
            m_order == tableOrder() && m_hidden.isEmpty() && m_usesSidebar && m_defaults.text(defaultsKey()).isEmpty()))
        m_defaults.setText(defaultsKey(), stored);
    Q_EMIT tabsChanged();
}
