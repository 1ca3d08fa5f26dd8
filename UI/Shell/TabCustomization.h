#pragma once

#include "Data/UserData/UserDefaults.h"
#include "UI/Shared/RowList.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

#include <memory>

// The user's arrangement of the main tabs: their order, which are hidden, and whether they show
// as a sidebar or as a tab bar. Kept in the user defaults as our own JSON under one key, so it
// outlives sessions and launches and holds for every profile. What is stored is read
// tolerantly: unknown tabs are dropped, tabs it does not name follow in the table's order, and
// a value that is no such JSON counts as no customisation. At least one tab stays visible.
class TabCustomization : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The root object keeps the one tab customisation.")
    // Every tab in the user's order; roles rowID (the identifier), title, subtitle (the symbol)
    // and isHidden.
    Q_PROPERTY(RowList *tabs READ tabRows CONSTANT)
    // The shown tabs only, in the same order and with the same roles.
    Q_PROPERTY(RowList *visibleTabs READ visibleTabRows CONSTANT)
    // Every tab identifier in the user's order.
    Q_PROPERTY(QStringList order READ order NOTIFY tabsChanged)
    Q_PROPERTY(bool usesSidebar READ usesSidebar WRITE setUsesSidebar NOTIFY usesSidebarChanged)

public:
    static QString defaultsKey() { return QStringLiteral("tv.sidebar.customization"); }

    explicit TabCustomization(UserDefaults defaults, QObject *parent = nullptr);
    ~TabCustomization() override;

    const QStringList &order() const { return m_order; }
    const QStringList &hidden() const { return m_hidden; }
    QStringList visibleIdentifiers() const;
    bool usesSidebar() const { return m_usesSidebar; }
    void setUsesSidebar(bool usesSidebar);
    RowList *tabRows() const { return m_tabs.get(); }
    RowList *visibleTabRows() const { return m_visibleTabs.get(); }

    // Moves the tab by `step` places among all tabs, stopping at either end.
    Q_INVOKABLE void move(const QString &identifier, int step);
    // Hiding the last visible tab does nothing.
    Q_INVOKABLE void setHidden(const QString &identifier, bool hidden);
    Q_INVOKABLE bool isHidden(const QString &identifier) const { return m_hidden.contains(identifier); }
    // The table's order, every tab shown; the form stays.
    Q_INVOKABLE void reset();
    // The tab to show when `identifier` is hidden or unknown: the first visible one.
    Q_INVOKABLE QString shownTab(const QString &identifier) const;

    // The stored form of a customisation, and its reading.
    static QByteArray encode(const QStringList &order, const QStringList &hidden, bool usesSidebar);
    struct Decoded
    {
        QStringList order;
        QStringList hidden;
        bool usesSidebar = true;
    };
    static Decoded decode(const QByteArray &stored);

Q_SIGNALS:
    void usesSidebarChanged();
    void tabsChanged();

private:
    void changed();

    const UserDefaults m_defaults;
    QStringList m_order;
    QStringList m_hidden;
    bool m_usesSidebar = true;
    const std::unique_ptr<RowList> m_tabs;
    const std::unique_ptr<RowList> m_visibleTabs;
};
