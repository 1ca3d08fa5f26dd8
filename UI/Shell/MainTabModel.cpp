/*
 * Holds the view state of the main tabs and derives the rest from the session at each read: which
 * player covers the window and whether the way back to live is offered. The session's signals are
 * passed on as this model's own, and a cover that appears or vanishes also switches full screen.
 * The decisions themselves are static functions of plain values, which the members feed from the
 * session. Session and application model are guarded pointers, checked before use because either
 * may be gone.
 */
#include "UI/Shell/MainTabModel.h"

#include "UI/App/AppModel.h"
#include "UI/App/ProfileSession.h"
#include "UI/Player/PlayerFullScreen.h"
#include "UI/Shell/MainTab.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QLocale>

#include <algorithm>
#include <cmath>

MainTabModel::MainTabModel(ProfileSession *session, AppModel *appModel, FullScreen fullScreen, QObject *parent)
    : QObject(parent)
    , m_session(session)
    , m_appModel(appModel)
    , m_fullScreen(fullScreen ? std::move(fullScreen) : FullScreen(&PlayerFullScreen::setFullScreen))
    , m_backdrop(std::make_unique<BackdropState>())
    , m_selection(MainTab::homeIdentifier())
{
    if (!m_session)
        return;
    // Taken as the starting point without a call to m_fullScreen, so a player already presented
    // does not switch the window; only a later change does.
    m_wasCoverPresented = isPlayerCoverPresented();
    connect(m_session, &ProfileSession::playerCoverChanged, this, &MainTabModel::coverMayHaveChanged);
    LiveTVViewModel *live = m_session->live();
    connect(live, &LiveTVViewModel::lastChannelChanged, this, &MainTabModel::showsReturnToLiveChanged);
    connect(live, &LiveTVViewModel::isPlayerPresentedChanged, this, &MainTabModel::showsReturnToLiveChanged);
}

MainTabModel::~MainTabModel() = default;

void MainTabModel::setSelection(const QString &selection)
{
    // An identifier without a tab, such as "settings", leaves the selection as it was, so
    // m_selection always names a row of the table.
    if (selection == m_selection || !MainTab::find(selection))
        return;
    m_selection = selection;
    Q_EMIT selectionChanged();
}

void MainTabModel::setShowsSettings(bool shows)
{
    if (shows == m_showsSettings)
        return;
    m_showsSettings = shows;
    Q_EMIT showsSettingsChanged();
}

void MainTabModel::setEditorPage(const QString &page)
{
    if (page == m_editorPage)
        return;
    m_editorPage = page;
    Q_EMIT editorPageChanged();
}

MainTabModel::Cover MainTabModel::cover() const
{
    if (!m_session)
        return Cover::none;
    return coverFor(m_session->multiview()->isPresented(), m_session->live()->isPlayerPresented(),
        m_session->vodPlayer()->isPresented());
}

void MainTabModel::setPlayerCoverPresented(bool presented)
{
    if (!presented)
        dismissPlayerCover();
}

bool MainTabModel::showsReturnToLive() const
{
    return m_session
        && showsReturnToLive(m_session->live()->lastChannel().has_value(), m_session->live()->isPlayerPresented());
}

void MainTabModel::dismissPINPrompt()
{
    if (m_session)
        m_session->parental()->setPromptingPIN(false);
}

void MainTabModel::dismissPlayerCover()
{
    if (m_session)
        m_session->dismissPlayerCover();
}

void MainTabModel::returnToLive()
{
    if (m_session)
        m_session->live()->resumeLast();
}

void MainTabModel::signOut()
{
    if (m_session && m_appModel)
        m_appModel->signOut(m_session->profileID());
}

void MainTabModel::coverMayHaveChanged()
{
    const bool presented = isPlayerCoverPresented();
    Q_EMIT coverChanged();
    // Going from the live player to the multiview changes the cover but not whether there is one,
    // so the signal above is sent and full screen is left alone.
    if (presented == m_wasCoverPresented)
        return;
    // Stored before the call, so that a cover change set off by the switch itself is compared with
    // the new state.
    m_wasCoverPresented = presented;
    m_fullScreen(presented);
}

QSizeF MainTabModel::settingsSheetSize(std::optional<QSizeF> content)
{
    if (!content)
        return QSizeF(kSettingsSheetMaximum, kSettingsSheetMaximum);
    // A window content of 900 by 600 gives min(820, 760) = 760 by min(520, 760) = 520.
    double width = std::min(content->width() - kSettingsSheetMargin, kSettingsSheetMaximum);
    double height = std::min(content->height() - kSettingsSheetMargin, kSettingsSheetMaximum);
    // The minimum wins over the margin: a content width of 390 leaves 310, which becomes 320.
    if (width <= kSettingsSheetMinimumWidth)
        width = kSettingsSheetMinimumWidth;
    if (height <= kSettingsSheetMinimumHeight)
        height = kSettingsSheetMinimumHeight;
    return QSizeF(width, height);
}

QSizeF MainTabModel::settingsSheetSizeFor(double contentWidth, double contentHeight)
{
    // Written as negated comparisons so that NaN, like zero or a negative side, counts as no
    // window and gives the largest sheet.
    if (!(contentWidth > 0) || !(contentHeight > 0))
        return settingsSheetSize(std::nullopt);
    return settingsSheetSize(QSizeF(contentWidth, contentHeight));
}

MainTabModel::Cover MainTabModel::coverFor(bool multiview, bool livePlayer, bool moviePlayer)
{
    if (multiview)
        return Cover::multiview;
    if (livePlayer)
        return Cover::live;
    if (moviePlayer)
        return Cover::movie;
    return Cover::none;
}

bool MainTabModel::showsReturnToLive(bool hasLastChannel, bool livePlayerPresented)
{
    return hasLastChannel && !livePlayerPresented;
}

QString MainTabModel::expiryLine(Instant expiry, Instant now, const QTimeZone &zone)
{
    // The moment of expiry itself already counts as expired.
    if (expiry <= now)
        return QCoreApplication::translate("SidebarFooter", "Abo abgelaufen");
    // The zone decides the day: an expiry at 23:30 UTC on 31 December reads as 1 January in a zone
    // one hour ahead.
    const QDate date = QDateTime::fromMSecsSinceEpoch(qint64(std::floor(expiry.secondsSince1970 * 1000)), zone).date();
    const QString formatted
        = QLocale(QLocale::German, QLocale::Switzerland).toString(date, QStringLiteral("d. MMM yyyy"));
    return QCoreApplication::translate("SidebarFooter", "Gültig bis %1").arg(formatted);
}

QString MainTabModel::expiryLineFor(double expirySeconds, double nowSeconds)
{
    // NaN has to be caught here, before it reaches the comparison and the conversion to whole
    // milliseconds in expiryLine.
    if (std::isnan(expirySeconds))
        return QString();
    return expiryLine(Instant(expirySeconds), Instant(nowSeconds), QTimeZone::systemTimeZone());
}

bool MainTabModel::isExpiryUrgent(double expirySeconds, double nowSeconds)
{
    // A past expiry gives a negative difference and is urgent too; exactly 604800 seconds ahead is
    // not yet.
    return !std::isnan(expirySeconds) && expirySeconds - nowSeconds < kExpiryWarning;
}

QString MainTabModel::avatarLetter(const QString &name)
{
    if (name.isEmpty())
        return QString();
    // A letter outside the basic plane is two code units; it stays whole.
    const qsizetype length = name.at(0).isHighSurrogate() && name.size() > 1 ? 2 : 1;
    return name.left(length).toUpper();
}
