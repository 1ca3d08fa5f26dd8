#pragma once

#include "Core/Records/ChannelGroup.h"
#include "Core/Records/GroupArea.h"
#include "Core/Records/VODItem.h"
#include "Core/Runtime/CancellationToken.h"
#include "UI/Library/PosterList.h"
#include "UI/Library/VODCatalogModel.h"
#include "UI/Organization/OrganizationModel.h"
#include "UI/Player/VODPlayerModel.h"
#include "UI/Shared/RowList.h"
#include "UI/Shared/ScreenModel.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QPointer>
#include <QQmlParserStatus>
#include <QString>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

#include <optional>

// What the category split view of a library page shows: the catalog's groups that the user has
// not hidden, in the user's order and under the user's names, the group chosen (the first visible
// one while none is, or when the chosen one is hidden), and the posters of that group.
//
// The posters load 0.15 s after the choice rests, so moving the focus through the list fetches only
// the group where it stops. Every load is keyed by the chosen group (name and item count), whether
// the PIN locks it, and the organization's revision: a new key cancels the load under way, which
// then writes nothing, and a locked group is never fetched. The view makes one for as long as it is
// on the page; main thread only.
class CategorySplitModel : public QObject, public QQmlParserStatus
{
    Q_OBJECT
    QML_ELEMENT
    Q_INTERFACES(QQmlParserStatus)
    Q_PROPERTY(VODCatalogModel *catalog READ catalog WRITE setCatalog NOTIFY catalogChanged)
    Q_PROPERTY(OrganizationModel *organization READ organization WRITE setOrganization NOTIFY organizationChanged)
    // The profile's ParentalControl, taken as a plain object because the parental area builds on
    // this one; null locks nothing.
    Q_PROPERTY(QObject *parental READ parental WRITE setParental NOTIFY parentalChanged)
    // A GroupArea value: movie or series, after the catalog's kind.
    Q_PROPERTY(int area READ areaValue NOTIFY catalogChanged)
    // Row id the provider's name, title the name shown; roles count and isLocked.
    Q_PROPERTY(RowList *groups READ groups CONSTANT)
    // Every group of the catalog as the provider lists them, hidden ones included.
    Q_PROPERTY(QStringList allGroupNames READ allGroupNames NOTIFY catalogGroupsChanged)
    // The name of the group the user chose; empty while none is.
    Q_PROPERTY(QString selectedID READ selectedID WRITE setSelectedID NOTIFY selectedIDChanged)
    // The name of the group shown; empty when no group is visible.
    Q_PROPERTY(QString selectedName READ selectedName NOTIFY selectionChanged)
    Q_PROPERTY(bool isSelectedLocked READ isSelectedLocked NOTIFY selectionChanged)
    Q_PROPERTY(PosterList *items READ items CONSTANT)
    // The last load failed; the posters shown before stay.
    Q_PROPERTY(bool loadFailed READ loadFailed NOTIFY loadFailedChanged)

public:
    // Seconds the choice must rest before its posters are fetched.
    static constexpr double loadPause = 0.15;

    struct LoadKey
    {
        std::optional<ChannelGroup> group;
        bool isLocked = false;
        qint64 revision = 0;

        friend bool operator==(const LoadKey &, const LoadKey &) = default;
    };

    explicit CategorySplitModel(QObject *parent = nullptr);
    ~CategorySplitModel() override;

    VODCatalogModel *catalog() const { return m_catalog; }
    void setCatalog(VODCatalogModel *catalog);
    OrganizationModel *organization() const { return m_organization; }
    void setOrganization(OrganizationModel *organization);
    QObject *parental() const { return m_parental; }
    void setParental(QObject *parental);
    GroupArea area() const;
    int areaValue() const { return int(area().value()); }
    RowList *groups() const { return m_groups; }
    QStringList allGroupNames() const;
    const QString &selectedID() const { return m_selectedID; }
    void setSelectedID(const QString &id);
    QString selectedName() const { return m_key.group ? m_key.group->name : QString(); }
    bool isSelectedLocked() const { return m_key.isLocked; }
    PosterList *items() const { return m_items; }
    bool loadFailed() const { return m_loadFailed; }
    const LoadKey &loadKey() const { return m_key; }

    // The visible groups in the user's order.
    QList<ChannelGroup> visibleGroups() const;
    // Whether the parental control locks that group of the catalog's area now.
    Q_INVOKABLE bool isLocked(const QString &groupName) const;
    // The model of the page that a poster opens, owned by `page`; null when the poster is no
    // longer shown.
    Q_INVOKABLE ScreenModel *openItem(const QString &itemID, VODPlayerModel *player, QObject *page);

    void classBegin() override { }
    void componentComplete() override;

Q_SIGNALS:
    void catalogChanged();
    void organizationChanged();
    void parentalChanged();
    void catalogGroupsChanged();
    void selectedIDChanged();
    void selectionChanged();
    void loadFailedChanged();

private Q_SLOTS:
    // Lists the groups again and restarts the load when its key changed.
    void update();

private:
    static QCoro::Task<> load(
        QPointer<CategorySplitModel> self, quint64 generation, QString groupName, CancellationToken token);
    void startLoad();
    void setShownItems(const QList<VODItem> &items);
    void setLoadFailed(bool failed);

    QPointer<VODCatalogModel> m_catalog;
    QPointer<OrganizationModel> m_organization;
    QPointer<QObject> m_parental;
    RowList *m_groups;
    QString m_selectedID;
    PosterList *m_items;
    QList<VODItem> m_shownItems;
    bool m_loadFailed = false;
    bool m_complete = false;
    bool m_started = false;
    LoadKey m_key;
    // Raised by every load that starts; a load whose number is no longer current writes nothing.
    quint64 m_generation = 0;
    CancellationSource m_loadStop;
};
