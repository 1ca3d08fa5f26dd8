#pragma once

#include "Core/Runtime/Instant.h"
#include "UI/App/ProfileSession.h"
#include "UI/Shared/BackdropState.h"

#include <QObject>
#include <QPointer>
#include <QSizeF>
#include <QString>
#include <QTimeZone>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <memory>
#include <optional>

class AppModel;

// What the main tab view of one active profile keeps and decides: the selected tab, the sheets,
// the backdrop, the player cover with its order and full screen, and the return-to-live button.
// Made with its session and dropped with it, so a profile switch starts on the first tab with no
// sheet open and an empty backdrop. Main thread only.
class MainTabModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The session container makes the tab model.")
    Q_PROPERTY(ProfileSession *session READ session CONSTANT)
    Q_PROPERTY(BackdropState *backdrop READ backdrop CONSTANT)
    // A tab identifier (MainTab); "home" at first.
    Q_PROPERTY(QString selection READ selection WRITE setSelection NOTIFY selectionChanged)
    Q_PROPERTY(bool showsSettings READ showsSettings WRITE setShowsSettings NOTIFY showsSettingsChanged)
    // The list editor's page while its sheet shows; empty otherwise.
    Q_PROPERTY(QString editorPage READ editorPage WRITE setEditorPage NOTIFY editorPageChanged)
    Q_PROPERTY(Cover cover READ cover NOTIFY coverChanged)
    // Writing false closes every presented player; writing true does nothing.
    Q_PROPERTY(
        bool isPlayerCoverPresented READ isPlayerCoverPresented WRITE setPlayerCoverPresented NOTIFY coverChanged)
    Q_PROPERTY(bool showsReturnToLive READ showsReturnToLive NOTIFY showsReturnToLiveChanged)

public:
    // Which player fills the window; the first presented one in this order.
    enum class Cover { none, multiview, live, movie };
    Q_ENUM(Cover)

    using FullScreen = std::function<void(bool)>;

    // The largest side of the settings sheet, and the margin it keeps from the window's edges.
    static constexpr double kSettingsSheetMaximum = 760;
    static constexpr double kSettingsSheetMargin = 80;
    static constexpr double kSettingsSheetMinimumWidth = 320;
    static constexpr double kSettingsSheetMinimumHeight = 280;
    // Seconds before the expiry from which the sidebar shows it in red: seven days.
    static constexpr double kExpiryWarning = 604800;

    // fullScreen defaults to the player's full-screen switch of the focused window.
    MainTabModel(ProfileSession *session, AppModel *appModel, FullScreen fullScreen = {}, QObject *parent = nullptr);
    ~MainTabModel() override;

    ProfileSession *session() const { return m_session; }
    BackdropState *backdrop() const { return m_backdrop.get(); }
    const QString &selection() const { return m_selection; }
    void setSelection(const QString &selection);
    bool showsSettings() const { return m_showsSettings; }
    void setShowsSettings(bool shows);
    const QString &editorPage() const { return m_editorPage; }
    void setEditorPage(const QString &page);
    Cover cover() const;
    bool isPlayerCoverPresented() const { return cover() != Cover::none; }
    void setPlayerCoverPresented(bool presented);
    bool showsReturnToLive() const;

    Q_INVOKABLE void openSettingsSheet() { setShowsSettings(true); }
    Q_INVOKABLE void openListEditor(const QString &page) { setEditorPage(page); }
    Q_INVOKABLE void closeListEditor() { setEditorPage(QString()); }
    // The PIN prompt was cancelled.
    Q_INVOKABLE void dismissPINPrompt();
    // Closes the multiview, then the live player, then the movie player, each only when shown.
    Q_INVOKABLE void dismissPlayerCover();
    // Plays the last channel again in the live player.
    Q_INVOKABLE void returnToLive();
    // Signs the session's profile out.
    Q_INVOKABLE void signOut();

    // The settings sheet's size for the main window's content size; none without a window.
    static QSizeF settingsSheetSize(std::optional<QSizeF> content);
    Q_INVOKABLE static QSizeF settingsSheetSizeFor(double contentWidth, double contentHeight);
    static Cover coverFor(bool multiview, bool livePlayer, bool moviePlayer);
    static bool showsReturnToLive(bool hasLastChannel, bool livePlayerPresented);
    // The sidebar footer's expiry line and whether it shows in red; NaN: no expiry.
    static QString expiryLine(Instant expiry, Instant now, const QTimeZone &zone);
    Q_INVOKABLE static QString expiryLineFor(double expirySeconds, double nowSeconds);
    Q_INVOKABLE static bool isExpiryUrgent(double expirySeconds, double nowSeconds);
    // The avatar's letter: the name's first character, upper-cased.
    Q_INVOKABLE static QString avatarLetter(const QString &name);

Q_SIGNALS:
    void selectionChanged();
    void showsSettingsChanged();
    void editorPageChanged();
    void coverChanged();
    void showsReturnToLiveChanged();

private:
    void coverMayHaveChanged();

    const QPointer<ProfileSession> m_session;
    const QPointer<AppModel> m_appModel;
    const FullScreen m_fullScreen;
    const std::unique_ptr<BackdropState> m_backdrop;
    QString m_selection;
    bool m_showsSettings = false;
    QString m_editorPage;
    bool m_wasCoverPresented = false;
};
