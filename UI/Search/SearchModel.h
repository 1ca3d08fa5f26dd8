#pragma once

#include "Core/Contracts/CatalogRepository.h"
#include "Core/Contracts/EPGRepository.h"
#include "Core/Contracts/VODRepository.h"
#include "Core/Records/GroupArea.h"
#include "Core/Records/Profile.h"
#include "Core/Records/SearchScope.h"
#include "Core/Runtime/CancellationToken.h"
#include "Core/Runtime/Clock.h"
#include "Data/UserData/UserDefaults.h"
#include "UI/Library/VODCatalogModel.h"
#include "UI/Organization/OrganizationModel.h"
#include "UI/Parental/ParentalControl.h"
#include "UI/Player/VODPlayerModel.h"
#include "UI/Search/SearchProgrammeResult.h"
#include "UI/Search/SearchResultList.h"
#include "UI/Search/SearchResults.h"
#include "UI/Shared/ScreenModel.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QTimeZone>
#include <QUuid>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <memory>
#include <optional>

// The search tab's model: one query looked up at once in the profile's channels, movies, series
// and guide, all from the local stores. An area whose store fails shows nothing and raises
// errorMessage (partialFailureMessage()) until the next search; the other areas still show.
//
// What was found is kept as the stores answered; what is shown passes the parental lock and the
// user's hidden channels and groups at the moment it is shown, so a lock set or lifted after the
// search takes effect without searching again (locksChanged()). Every search carries a
// generation: one that a newer search or cancelSearch() superseded writes nothing.
//
// The last eight queries are kept per profile in the user defaults of this device.
class SearchModel : public ScreenModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Each profile session makes its own search model.")
    Q_PROPERTY(QString query READ query WRITE setQuery NOTIFY queryChanged)
    Q_PROPERTY(SearchScope::Value scope READ scopeValue WRITE setScopeValue NOTIFY scopeChanged)
    // The scope's place among SearchScope::allCases(), for the scope chooser.
    Q_PROPERTY(int scopeIndex READ scopeIndex WRITE setScopeIndex NOTIFY scopeChanged)
    // Which areas the scope shows.
    Q_PROPERTY(bool showsLive READ showsLive NOTIFY scopeChanged)
    Q_PROPERTY(bool showsMovies READ showsMovies NOTIFY scopeChanged)
    Q_PROPERTY(bool showsSeries READ showsSeries NOTIFY scopeChanged)
    Q_PROPERTY(bool showsProgrammes READ showsProgrammes NOTIFY scopeChanged)
    Q_PROPERTY(QStringList recentQueries READ recentQueries NOTIFY recentQueriesChanged)
    Q_PROPERTY(State state READ state NOTIFY stateChanged)
    Q_PROPERTY(bool isSearching READ isSearching NOTIFY stateChanged)
    Q_PROPERTY(bool isQueryTooShort READ isQueryTooShort NOTIFY queryChanged)
    Q_PROPERTY(bool isNothingFound READ isNothingFound NOTIFY shownChanged)
    // The ids of the channels shown, in their order: the zapping list of a channel played from here.
    Q_PROPERTY(QStringList shownChannelIDs READ shownChannelIDs NOTIFY shownChanged)
    Q_PROPERTY(SearchResultList *channels READ channelList CONSTANT)
    Q_PROPERTY(SearchResultList *movies READ movieList CONSTANT)
    Q_PROPERTY(SearchResultList *series READ seriesList CONSTANT)
    Q_PROPERTY(SearchResultList *programmes READ programmeList CONSTANT)

public:
    enum class State { idle, searching, done };
    Q_ENUM(State)

    using Scope = SearchScope;
    using Results = SearchResults;
    using ProgrammeResult = SearchProgrammeResult;
    using LockQuery = std::function<bool(GroupArea, const std::optional<QString> &)>;

    static constexpr int minimumQueryLength = 2;
    static constexpr int recentQueryLimit = 8;
    static constexpr qint64 channelLimit = 30;
    static constexpr qint64 itemLimit = 30;
    static constexpr qint64 programmeLimit = 40;
    // Programmes are looked for from now on for two days.
    static constexpr double programmeWindow = 172800;
    // Seconds the query must rest before the screen's search runs.
    static constexpr double searchPause = 0.3;

    static QString partialFailureMessage();
    // "search.recent." and the profile's id in upper case.
    static QString recentQueriesKey(const QUuid &profileID);
    // The line under a programme hit: its channel, " · ", the start as weekday and clock time,
    // " – ", the stop as clock time, both in `zone`. Times in seconds since 1970.
    Q_INVOKABLE static QString programmeLine(
        const QString &channelName, double start, double stop, const QTimeZone &zone);
    // Part of removing a profile: its queries leave this device with it.
    static void removeRecentQueries(const UserDefaults &history, const QUuid &profileID);

    // organization may be null: then nothing counts as hidden.
    SearchModel(Profile profile, std::shared_ptr<CatalogRepository> catalog, std::shared_ptr<VODRepository> vod,
        std::shared_ptr<EPGRepository> epg, std::shared_ptr<Clock> clock, std::function<double()> epgOffset,
        LockQuery isLocked, std::optional<UserDefaults> history, OrganizationModel *organization = nullptr,
        QObject *parent = nullptr);
    // The session's form: locks from the parental control, filtered again whenever they change.
    SearchModel(Profile profile, std::shared_ptr<CatalogRepository> catalog, std::shared_ptr<VODRepository> vod,
        std::shared_ptr<EPGRepository> epg, std::shared_ptr<Clock> clock, std::function<double()> epgOffset,
        ParentalControl *parental, std::optional<UserDefaults> history, OrganizationModel *organization = nullptr,
        QObject *parent = nullptr);
    ~SearchModel() override;

    const QString &query() const { return m_query; }
    void setQuery(const QString &query);
    SearchScope scope() const { return m_scope; }
    void setScope(SearchScope scope);
    SearchScope::Value scopeValue() const { return m_scope.value(); }
    void setScopeValue(SearchScope::Value scope) { setScope(scope); }
    int scopeIndex() const;
    void setScopeIndex(int index);
    bool showsLive() const { return showsScope(SearchScope::live); }
    bool showsMovies() const { return showsScope(SearchScope::movies); }
    bool showsSeries() const { return showsScope(SearchScope::series); }
    bool showsProgrammes() const { return showsScope(SearchScope::programmes); }
    // Whether the current scope shows that area: it is the scope, or the scope is all.
    bool showsScope(SearchScope::Value area) const;
    const QStringList &recentQueries() const { return m_recentQueries; }
    State state() const { return m_state; }
    bool isSearching() const { return m_state == State::searching; }

    // What the last completed search found, without the entries of groups locked now.
    const SearchResults &results() const { return m_results; }
    // The same as the screen shows it: also without hidden channels and groups.
    const SearchResults &shown() const { return m_shown; }
    // A completed search of which the current scope shows nothing. False while errorMessage is
    // up: an area that failed may well hold something.
    bool isNothingFound() const;
    QStringList shownChannelIDs() const;

    QString trimmedQuery() const;
    // Counted in characters as the user sees them, not in code units.
    bool isQueryTooShort() const;

    SearchResultList *channelList() const { return m_channelList; }
    SearchResultList *movieList() const { return m_movieList; }
    SearchResultList *seriesList() const { return m_seriesList; }
    SearchResultList *programmeList() const { return m_programmeList; }

    // One search for the current query; supersedes any search still running.
    QCoro::Task<> search();
    Q_INVOKABLE void startSearch();
    // The screen's search: one search 0.3 s after the last call, so that typing runs a single
    // search once the query rests. Each call cancels the pause and the search of the call before.
    Q_INVOKABLE void scheduleSearch();
    // The running search, if any, writes nothing when it ends; a pending one does not start.
    Q_INVOKABLE void cancelSearch();
    // The model of the page that a shown movie or series opens, over the catalog of its kind,
    // owned by `page`; null when the item is no longer shown.
    Q_INVOKABLE ScreenModel *openItem(
        const QString &itemID, VODCatalogModel *movies, VODCatalogModel *series, VODPlayerModel *player, QObject *page);

    Q_INVOKABLE void rememberQuery();
    Q_INVOKABLE void clearRecentQueries();

public Q_SLOTS:
    // The parental lock changed (PIN, unlock window or locked list): filters what was found again.
    void locksChanged();

Q_SIGNALS:
    void queryChanged();
    void scopeChanged();
    void recentQueriesChanged();
    void resultsChanged();
    void stateChanged();
    // The shown lists or the scope changed.
    void shownChanged();

private:
    template <class T> struct Outcome
    {
        std::optional<T> value;
    };

    static QCoro::Task<Outcome<QList<Channel>>> findChannels(
        std::shared_ptr<CatalogRepository> catalog, QUuid profileID, QString text);
    static QCoro::Task<Outcome<QList<VODItem>>> findItems(
        std::shared_ptr<VODRepository> vod, QUuid profileID, VODKind kind, QString text);
    static QCoro::Task<Outcome<QList<SearchProgrammeResult>>> findProgrammes(std::shared_ptr<EPGRepository> epg,
        std::shared_ptr<CatalogRepository> catalog, QUuid profileID, QString text, Instant now, double offset);

    static QCoro::Task<> searchAfterPause(QPointer<SearchModel> self, CancellationToken token);
    void setFound(const SearchResults &found);
    void setState(State state);
    void setPartialFailure(bool partial);
    void setRecentQueries(const QStringList &queries);
    void refilter();

    const Profile m_profile;
    const std::shared_ptr<CatalogRepository> m_catalog;
    const std::shared_ptr<VODRepository> m_vod;
    const std::shared_ptr<EPGRepository> m_epg;
    const std::shared_ptr<Clock> m_clock;
    const std::function<double()> m_epgOffset;
    const LockQuery m_isLocked;
    const std::optional<UserDefaults> m_history;
    const QPointer<OrganizationModel> m_organization;

    QString m_query;
    SearchScope m_scope;
    QStringList m_recentQueries;
    // As the stores answered.
    SearchResults m_found;
    SearchResults m_results;
    SearchResults m_shown;
    State m_state = State::idle;
    SearchResultList *m_channelList;
    SearchResultList *m_movieList;
    SearchResultList *m_seriesList;
    SearchResultList *m_programmeList;
    // Raised by every search and cancellation; a search whose number is no longer current drops
    // what it found.
    quint64 m_generation = 0;
    CancellationSource m_pauseStop;
};
