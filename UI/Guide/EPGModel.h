#pragma once

#include "Core/Contracts/CatalogRepository.h"
#include "Core/Contracts/CredentialStore.h"
#include "Core/Contracts/EPGProviding.h"
#include "Core/Contracts/EPGRepository.h"
#include "Core/Records/Channel.h"
#include "Core/Records/EPGProgramme.h"
#include "Core/Records/NowNext.h"
#include "Core/Records/Profile.h"
#include "Core/Records/XtreamCredentials.h"
#include "Core/Runtime/CancellationToken.h"
#include "Core/Runtime/Clock.h"
#include "Core/Runtime/Instant.h"
#include "Core/Runtime/Url.h"
#include "UI/Shared/ScreenModel.h"

#include <QCoro/QCoroTask>
#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <memory>
#include <optional>

// The programme guide of one profile session on the screen side: it decides when the stored guide
// is too old, imports a fresh one from the profile's source, keeps now and next of the channels
// the screens show and answers the grid's window queries.
//
// The user's guide offset is applied here and nowhere else: the store keeps the source's times,
// everything leaving this model is in display time (stored time plus the offset, read anew at
// every use). Lives on the main thread; failures of an import end in status() and its message in
// errorMessage, never at the caller. Clearing the error dismisses a failed status.
class EPGModel : public ScreenModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Each profile session makes its own guide model.")
    Q_PROPERTY(int revision READ revision NOTIFY revisionChanged)
    Q_PROPERTY(StatusCase status READ statusCase NOTIFY statusChanged)
    Q_PROPERTY(bool isUpdating READ isUpdating NOTIFY statusChanged)
    // Bumped whenever a now/next pair changes, so that bindings over nowNextOf() read it again.
    Q_PROPERTY(int nowNextRevision READ nowNextRevision NOTIFY nowNextChanged)

public:
    enum class StatusCase { idle, updating, failed };
    Q_ENUM(StatusCase)

    class Status
    {
    public:
        using Case = StatusCase;

        static Status idle() { return Status(Case::idle, QString()); }
        static Status updating() { return Status(Case::updating, QString()); }
        static Status failed(QString message) { return Status(Case::failed, std::move(message)); }

        Case statusCase() const { return m_case; }
        // The text to show; empty unless failed.
        const QString &message() const { return m_message; }

        friend bool operator==(const Status &, const Status &) = default;

    private:
        Status(Case statusCase, QString message)
            : m_case(statusCase)
            , m_message(std::move(message))
        { }

        Case m_case;
        QString m_message;
    };

    using ProviderFactory = std::function<std::shared_ptr<EPGProviding>(const XtreamCredentials &)>;
    using PlaylistProviderFactory = std::function<std::shared_ptr<EPGProviding>(const Url &)>;
    // Seconds to add to stored times; read on the main thread at every use.
    using OffsetSource = std::function<double()>;
    using Programmes = QHash<QString, QList<EPGProgramme>>;

    // The age after which the session re-imports a guide: six hours.
    static constexpr double kStaleAfter = 21600;
    // How far back and ahead of now an import reaches.
    static constexpr double kImportPast = 21600;
    static constexpr double kImportAhead = 259200;

    static QString loadFailedMessage();

    // makePlaylistProvider may be empty: playlist profiles then cannot import a guide.
    EPGModel(Profile profile, std::shared_ptr<EPGRepository> epg, std::shared_ptr<CatalogRepository> catalog,
        std::shared_ptr<CredentialStore> credentialStore, ProviderFactory makeProvider,
        PlaylistProviderFactory makePlaylistProvider, std::shared_ptr<Clock> clock, double staleAfter,
        OffsetSource epgOffset, QObject *parent = nullptr);
    ~EPGModel() override;

    const Profile &profile() const { return m_profile; }
    // The user's guide offset in seconds, as of now.
    double epgOffset() const { return m_epgOffset(); }

    const Status &status() const { return m_status; }
    void setStatus(const Status &status);
    StatusCase statusCase() const { return m_status.statusCase(); }
    bool isUpdating() const { return m_status.statusCase() == Status::Case::updating; }

    // Rises after every completed import and every resetNowNext(); screens reload on a change.
    int revision() const { return m_revision; }
    void setRevision(int revision);

    // The cached pairs in display time, per guide id.
    const QHash<QString, NowNext> &nowNextMap() const { return m_nowNext; }
    void setNowNext(const QHash<QString, NowNext> &nowNext);
    // The cached pair of the channel's guide id; nothing without a guide id or an entry.
    std::optional<NowNext> nowNext(const Channel &channel) const;

    // Fetches now and next of the channels' guide ids in one query and replaces or removes their
    // entries; entries of other ids stay. A failure is logged and changes nothing.
    QCoro::Task<> loadNowNext(QList<Channel> channels);
    // The same query without keeping its answer here: the pairs in display time per guide id, for
    // a caller that keeps only what it shows of them (a list of thousands of channels would
    // otherwise hold every pair it ever showed). Nothing on a failure, which is logged.
    QCoro::Task<std::optional<QHash<QString, NowNext>>> fetchNowNext(QList<Channel> channels);
    // Imports the guide when none was imported yet, when the last import is staleAfter or more
    // ago, or when its date lies ahead of the clock (a clock set back must not keep a guide
    // forever).
    QCoro::Task<> refreshIfNeeded();
    // Imports the guide now, unless an import already runs. The outcome shows only in status(),
    // revision() and the now/next cache.
    QCoro::Task<> refresh();
    // The programmes of the channels' guide ids overlapping the range (display time), per guide
    // id in start order, in display time. Store failures reach the caller.
    QCoro::Task<Programmes> programmes(QList<Channel> channels, Instant start, Instant end);
    // Used when the offset changes: every screen reloads its now/next in the new display time.
    Q_INVOKABLE void resetNowNext();
    int nowNextRevision() const { return m_nowNextRevision; }

    // What the screens start; each returns at once.
    Q_INVOKABLE void refreshGuide();
    Q_INVOKABLE void loadNowNextFor(const QStringList &channelIDs);
    // Of a channel whose now and next were loaded: nowTitle, nowStart, nowStop, nextTitle,
    // nextStart (seconds since 1970, display time); empty without an entry.
    Q_INVOKABLE QVariantMap nowNextOf(const QString &channelID) const;
    // For a profile that is being signed out or left: no further import starts, and one still
    // fetching writes nothing and ends without a failure. Final for the model's life.
    void stopImports();
    bool importsStopped() const { return m_importStop.isCancelled(); }

    // The distinct guide ids of the channels, in the order first met.
    static QStringList guideIDs(const QList<Channel> &channels);

Q_SIGNALS:
    void statusChanged();
    void revisionChanged();
    void nowNextChanged();

private:
    // Chooses the provider (throwing when the source offers none) and runs the import.
    QCoro::Task<bool> runImport();
    static QCoro::Task<> loadNowNextByID(QPointer<EPGModel> self, QStringList channelIDs);

    const Profile m_profile;
    const std::shared_ptr<EPGRepository> m_epg;
    const std::shared_ptr<CatalogRepository> m_catalog;
    const std::shared_ptr<CredentialStore> m_credentialStore;
    const ProviderFactory m_makeProvider;
    const PlaylistProviderFactory m_makePlaylistProvider;
    const std::shared_ptr<Clock> m_clock;
    const double m_staleAfter;
    const OffsetSource m_epgOffset;
    // Cancelled by stopImports() and by the destructor: a fetch that ends afterwards is dropped.
    CancellationSource m_importStop;

    Status m_status = Status::idle();
    int m_revision = 0;
    QHash<QString, NowNext> m_nowNext;
    int m_nowNextRevision = 0;
    // The guide id of every channel whose now and next were asked for, by channel id.
    QHash<QString, QString> m_guideIDOfChannel;
};
