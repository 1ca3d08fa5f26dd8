#pragma once

#include "Core/Records/Channel.h"
#include "Core/Records/ChannelGroup.h"
#include "Core/Runtime/CancellationToken.h"
#include "Core/Runtime/Clock.h"
#include "UI/Live/LiveTVViewModel.h"
#include "UI/Multiview/MultiviewModel.h"
#include "UI/Organization/OrganizationModel.h"
#include "UI/Parental/ParentalControl.h"
#include "UI/Shared/RowList.h"
#include "UI/Shared/ViewClock.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QPointer>
#include <QSizeF>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <memory>
#include <optional>

// What the multiview's channel picker shows: the sources (favourites, the last channel, the
// visible unlocked live groups), a search over every channel of the profile, and the grid of
// what may be picked. Made with the sheet and dropped with it, so each opening starts afresh.
//
// Every change of the source, the search text or the organization's revision starts a new load
// and drops the running one: a search waits 0.25 s after the last keystroke first, and an
// answer that a newer load has overtaken is dropped. Hiding, locking and unlocking filter the
// last result at once, without a new load. Main thread only.
class MultiviewPickerModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(MultiviewModel *multiview READ multiview WRITE setMultiview NOTIFY inputsChanged)
    Q_PROPERTY(LiveTVViewModel *live READ live WRITE setLive NOTIFY inputsChanged)
    Q_PROPERTY(OrganizationModel *organization READ organization WRITE setOrganization NOTIFY inputsChanged)
    Q_PROPERTY(ParentalControl *parental READ parental WRITE setParental NOTIFY inputsChanged)
    // The search waits on this clock; without one, on the program's.
    Q_PROPERTY(ViewClock *clock READ viewClock WRITE setViewClock NOTIFY inputsChanged)
    // Each entry: `key` (what sourceKey takes) and `title`.
    Q_PROPERTY(QVariantList sources READ sources NOTIFY sourcesChanged)
    Q_PROPERTY(QString sourceKey READ sourceKey WRITE setSourceKey NOTIFY sourceKeyChanged)
    Q_PROPERTY(QString query READ query WRITE setQuery NOTIFY queryChanged)
    // What may be picked, in the order loaded; roles as RowList plus `running`.
    Q_PROPERTY(RowList *channels READ channelRows CONSTANT)
    Q_PROPERTY(bool isLoading READ isLoading NOTIFY isLoadingChanged)
    Q_PROPERTY(bool failed READ failed NOTIFY failedChanged)
    // What the area shows in place of the grid; empty while the grid shows.
    Q_PROPERTY(QString message READ message NOTIFY messageChanged)
    Q_PROPERTY(QString title READ title NOTIFY titleChanged)

public:
    // The longest answer of a search, and of a group.
    static constexpr qint64 kSearchLimit = 60;
    static constexpr qint64 kGroupLimit = 300;
    // Seconds the search waits after the last keystroke.
    static constexpr double kSearchDelay = 0.25;

    struct Source
    {
        enum class Kind { group, favorites, recent };
        Kind kind = Kind::favorites;
        ChannelGroup group;

        QString key() const;
        // Groups are equal by name and channel count.
        friend bool operator==(const Source &, const Source &) = default;
    };

    // The sheet in a window of this content size: 80 narrower and 152 lower, within 320 × 280
    // and 980 × 720; 980 × 720 without a window.
    Q_INVOKABLE static QSizeF sheetSize(QSizeF window);
    // Grid columns for cells at least `minimum` wide (at most 1.3 times that) with 24 between
    // them, in a row this wide.
    Q_INVOKABLE static int columnCount(double width, double minimum);

    explicit MultiviewPickerModel(QObject *parent = nullptr);
    ~MultiviewPickerModel() override;

    MultiviewModel *multiview() const { return m_multiview; }
    void setMultiview(MultiviewModel *model);
    LiveTVViewModel *live() const { return m_live; }
    void setLive(LiveTVViewModel *model);
    OrganizationModel *organization() const { return m_organization; }
    void setOrganization(OrganizationModel *model);
    ParentalControl *parental() const { return m_parental; }
    void setParental(ParentalControl *model);
    ViewClock *viewClock() const { return m_viewClock; }
    void setViewClock(ViewClock *clock);

    QList<Source> sourceList() const;
    QVariantList sources() const;
    const std::optional<Source> &source() const { return m_source; }
    QString sourceKey() const { return m_source ? m_source->key() : QString(); }
    // A key that names no source of the list leaves the selection as it is.
    void setSourceKey(const QString &key);
    QString query() const { return m_query; }
    void setQuery(const QString &query);
    RowList *channelRows() const { return m_channelRows; }
    bool isLoading() const { return m_isLoading; }
    bool failed() const { return m_failed; }
    QString message() const;
    QString title() const;

    // The channel stays: not hidden and not in a locked live group.
    bool isAllowed(const Channel &channel) const;
    QList<ChannelGroup> allowedGroups() const;

    // When the sheet shows: selects the first source when none is, and starts the load.
    Q_INVOKABLE void appear();
    // Adds the channel, or puts it in place of the slot being replaced; the sheet closes.
    Q_INVOKABLE void pick(const QString &channelID);
    // Closes the sheet; the slot being replaced stays chosen until the next opening.
    Q_INVOKABLE void cancel();

Q_SIGNALS:
    void inputsChanged();
    void sourcesChanged();
    void sourceKeyChanged();
    void queryChanged();
    void isLoadingChanged();
    void failedChanged();
    void messageChanged();
    void titleChanged();

private:
    static QCoro::Task<> load(QPointer<MultiviewPickerModel> self, quint64 generation, CancellationToken token);
    QCoro::Task<QList<Channel>> fetch(std::optional<Source> source, QString query);
    void reload();
    void showChannels();
    void setLoading(bool loading);
    void setFailed(bool failed);
    void setLoaded(QList<Channel> channels);

    QPointer<MultiviewModel> m_multiview;
    QPointer<LiveTVViewModel> m_live;
    QPointer<OrganizationModel> m_organization;
    QPointer<ParentalControl> m_parental;
    QPointer<ViewClock> m_viewClock;
    std::shared_ptr<Clock> m_clock;
    std::optional<Source> m_source;
    QString m_query;
    QList<Channel> m_loaded;
    RowList *const m_channelRows;
    bool m_isLoading = false;
    bool m_failed = false;
    bool m_appeared = false;
    quint64 m_generation = 0;
    std::optional<CancellationSource> m_task;
    QString m_message;
};
