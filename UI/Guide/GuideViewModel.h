#pragma once

#include "Core/Contracts/CatalogRepository.h"
#include "Core/Records/Channel.h"
#include "Core/Records/ChannelGroup.h"
#include "Core/Records/EPGProgramme.h"
#include "Core/Runtime/Clock.h"
#include "Core/Runtime/Instant.h"
#include "UI/Guide/EPGModel.h"
#include "UI/Shared/RowList.h"
#include "UI/Shared/ScreenModel.h"

#include <QCoro/QCoroTask>
#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimeZone>
#include <QUuid>
#include <QVariantList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <memory>
#include <optional>

// What the guide grid needs of the profile's live model: its groups, its profile, its channel
// store and its guide model.
class LiveGuideSource
{
public:
    virtual ~LiveGuideSource() = default;

    virtual QList<ChannelGroup> groups() const = 0;
    virtual QUuid profileID() const = 0;
    virtual std::shared_ptr<CatalogRepository> catalog() const = 0;
    virtual EPGModel *epg() const = 0;
    // Plays the channel live in the full-window player with the queue to zap through.
    virtual void play(const Channel &channel, const QList<Channel> &queue) = 0;
    virtual bool canCatchUp(const Channel &channel, const EPGProgramme &programme) const = 0;
    // Does nothing once the programme has left the archive.
    virtual QCoro::Task<> playCatchup(EPGProgramme programme, Channel channel) = 0;
};

// The state of the programme-guide grid: the live group shown, its channels and their programmes
// in a three-hour window. Nothing is cached per group: every choice asks the stores again.
//
// The user may move the window or pick another group before a load has finished. Every load
// carries a generation, and a result that a newer request has superseded is dropped, so the grid
// always ends with the answer to the latest request. Lives on the main thread; no operation
// throws, failures end in errorMessage.
class GuideViewModel : public ScreenModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The live screen makes its guide model.")
    Q_PROPERTY(QString selectedGroupName READ selectedGroupName NOTIFY selectedGroupChanged)
    Q_PROPERTY(double windowStartSeconds READ windowStartSeconds NOTIFY windowStartChanged)
    // Rows keyed by channel id, titled with the display name, with the channel's number (0
    // without one).
    Q_PROPERTY(RowList *channels READ channelRows CONSTANT)
    // Rises whenever the window's programmes are replaced; bindings over cells() pass it along.
    Q_PROPERTY(int programmeRevision READ programmeRevision NOTIFY programmesChanged)
    // The clock times of the ruler: the window start and every half hour after it, six in all.
    Q_PROPERTY(QStringList rulerLabels READ rulerLabels NOTIFY rulerLabelsChanged)

public:
    // Three hours.
    static constexpr double windowLength = 10800;
    // The most channels of one group that the grid reads.
    static constexpr qint64 kChannelLimit = 300;

    using GroupFilter = std::function<bool(const ChannelGroup &)>;
    using ChannelFilter = std::function<bool(const Channel &)>;
    using Programmes = QHash<QString, QList<EPGProgramme>>;
    using ChannelNamer = std::function<QString(const Channel &)>;

    // One programme of a row as its cell shows it.
    struct RowCell
    {
        // The programme's place among the channel's programmes of the window.
        qsizetype index = 0;
        double x = 0;
        double width = 0;
        QString title;
        // Seconds since 1970, display time.
        double start = 0;
        double stop = 0;
        bool airs = false;
        bool canCatchUp = false;
    };

    static QString channelsFailedMessage();
    static QString programmesFailedMessage();
    // The half-hour boundary before the half hour that holds the instant (counted in UTC).
    static Instant windowStartFor(Instant instant);

    GuideViewModel(std::shared_ptr<LiveGuideSource> live, std::shared_ptr<Clock> clock, GroupFilter isAllowed,
        ChannelFilter isVisible, QObject *parent = nullptr);
    ~GuideViewModel() override;

    const std::optional<ChannelGroup> &selectedGroup() const { return m_selectedGroup; }
    QString selectedGroupName() const { return m_selectedGroup ? m_selectedGroup->name : QString(); }
    const QList<Channel> &channels() const { return m_channels; }
    const Programmes &programmes() const { return m_programmes; }
    Instant windowStart() const { return m_windowStart; }
    double windowStartSeconds() const { return m_windowStart.secondsSince1970; }
    Instant windowEnd() const { return m_windowStart.addingSeconds(windowLength); }
    RowList *channelRows() const { return m_channelRows; }
    int programmeRevision() const { return m_programmeRevision; }

    // The zone of every clock text; UTC until one is set.
    const QTimeZone &timeZone() const { return m_timeZone; }
    void setTimeZone(const QTimeZone &zone);
    // The name a channel row shows (the user's own name); the provider's name until one is set.
    void setChannelNamer(ChannelNamer namer);
    QStringList rulerLabels() const;

    // The live model's groups in their order that the filter lets through.
    QList<ChannelGroup> allowedGroups() const;
    // Asked when the group menu opens: the filter reads locks and hidden groups that this model
    // does not hear of.
    Q_INVOKABLE QStringList allowedGroupNames() const;
    // The programmes of the channel's guide id; empty without one.
    QList<EPGProgramme> programmesFor(const Channel &channel) const;
    // The cells of the channel's row in a timeline of the given width, in list order; empty for a
    // channel the grid does not show.
    QList<RowCell> rowCells(const QString &channelID, double width, Instant now) const;

    // Keeps the selected group while it is allowed and still listed, else picks the first allowed
    // group, then loads its channels and programmes; with no allowed group empties the grid.
    QCoro::Task<> load();
    QCoro::Task<> select(ChannelGroup group);
    // Moves the window by whole hours (negative is earlier) and reloads the programmes.
    QCoro::Task<> shift(int hours);
    QCoro::Task<> jumpToNow();

    // What the grid starts; each returns at once.
    Q_INVOKABLE void reload();
    Q_INVOKABLE void selectGroup(const QString &name);
    Q_INVOKABLE void shiftWindow(int hours);
    Q_INVOKABLE void showNow();
    // The channel's programmes in the window, by start: title, subtitle, start and stop (seconds
    // since 1970, display time) and canCatchUp.
    Q_INVOKABLE QVariantList channelProgrammes(const QString &channelID) const;
    // The cells of the channel's row in a timeline of the given width, in list order, each with
    // index, x, width, title, start, stop (seconds since 1970, display time), airs (at now) and
    // canCatchUp. The window start and the programme revision are passed only so that a binding
    // follows them.
    Q_INVOKABLE QVariantList cells(const QString &channelID, double width, double windowStartSeconds,
        int programmeRevision, double nowSeconds) const;
    Q_INVOKABLE static double timelineWidth(double areaWidth, double labelWidth, double sidePadding);
    // Where the line for now lies as a fraction of the timeline; -1 when it lies outside.
    Q_INVOKABLE double nowLineFraction(double nowSeconds, double windowStartSeconds) const;
    // The position in cells whose cell focus takes at x in another row; -1 in a row without cells.
    Q_INVOKABLE static int cellAt(const QVariantList &cells, double x);
    // What the programme sheet shows of a programme known by its channel and start: title,
    // subtitle, description, timeLine ("name · start – stop"), airs (at now) and canCatchUp;
    // empty when the grid no longer holds it.
    Q_INVOKABLE QVariantMap programmeDetail(const QString &channelID, double startSeconds, double nowSeconds) const;
    // The id of the channel in the row; empty outside the rows.
    Q_INVOKABLE QString channelIDAt(int row) const;
    Q_INVOKABLE void playChannel(const QString &channelID);
    // A programme is known by its channel and its start.
    Q_INVOKABLE void playCatchup(const QString &channelID, double startSeconds);

Q_SIGNALS:
    void selectedGroupChanged();
    void channelsChanged();
    void programmesChanged();
    void windowStartChanged();
    void rulerLabelsChanged();

private:
    void setSelectedGroup(const std::optional<ChannelGroup> &group);
    void setChannels(const QList<Channel> &channels);
    void setProgrammes(const Programmes &programmes);
    void setWindowStart(Instant start);
    const Channel *findChannel(const QString &channelID) const;
    const EPGProgramme *findProgramme(const Channel &channel, double startSeconds) const;
    bool isStillListed(const ChannelGroup &group) const;

    QCoro::Task<> loadChannels(ChannelGroup group);
    QCoro::Task<> loadProgrammes();
    // Reads the window's programmes of these channels: the ones shown, or about to be.
    QCoro::Task<> loadProgrammes(QList<Channel> channels);

    const std::shared_ptr<LiveGuideSource> m_live;
    const std::shared_ptr<Clock> m_clock;
    const GroupFilter m_isAllowed;
    const ChannelFilter m_isVisible;

    std::optional<ChannelGroup> m_selectedGroup;
    QList<Channel> m_channels;
    Programmes m_programmes;
    Instant m_windowStart;
    RowList *const m_channelRows;
    int m_programmeRevision = 0;
    QTimeZone m_timeZone = QTimeZone::utc();
    ChannelNamer m_channelNamer;
    // Raised by every load that starts; a load whose generation is no longer current drops its
    // result.
    quint64 m_channelGeneration = 0;
    quint64 m_programmeGeneration = 0;
};
