/*
 * Drives the real VOD player screen, model, controller and hybrid engine over a fake engine, fake
 * stores and a clock that moves only when told. A test builds a Rig, lets the model play a target,
 * loads the screen into a ScreenScene, then emits engine events, presses keys or advances the
 * clock and looks items up by name to check them. The Rig is declared before the scene in every
 * test, so the scene is destroyed first, while the model and view clock it was handed still exist.
 */
#include "Player/Hybrid/HybridPlaybackEngine.h"
#include "UI/Player/VODPlayerModel.h"
#include "UI/Shared/ViewClock.h"
#include "tests/support/FakeCredentialStore.h"
#include "tests/support/FakePlaybackEngine.h"
#include "tests/support/FakeProgressRepository.h"
#include "tests/support/ManualClock.h"
#include "tests/support/QtMessageRecorder.h"
#include "tests/support/RecordBuilders.h"
#include "tests/support/TaskWaiting.h"
#include "tests/support/screens/ScreenScene.h"

#include <QtTest>

#include <memory>

using namespace RecordBuilders;

namespace {

// Credentials, saved progress and the model's profile must all use this same id, or the model
// would look under a profile that has nothing stored.
const QUuid kProfileID = QUuid::fromString(QStringLiteral("{8a7b6c5d-4e3f-4a1b-9c8d-7e6f5a4b3c2d}"));

// Builds the title from the id, so episode(4) is "Folge 4", and the tests compare against such
// literal strings. Leaving out the subtitle gives a target with none at all, not an empty one.
PlaybackTarget episode(qint64 id, std::optional<QString> subtitle = std::nullopt)
{
    PlaybackTarget target;
    target.kind = PlaybackTargetKind::episode;
    target.streamID = id;
    target.containerExtension = QStringLiteral("mp4");
    target.title = QStringLiteral("Folge %1").arg(id);
    target.subtitle = std::move(subtitle);
    target.seriesID = 77;
    return target;
}

// The movie player of one profile over fakes on a manual clock; the next episode of n is n + 1.
struct Rig
{
    // Declared first because the view clock and the progress store below are initialised from it.
    // All parts share this one clock, so a single advance() moves them together.
    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>(at(20));
    ViewClock viewClock { clock };
    std::shared_ptr<FakeCredentialStore> credentials = std::make_shared<FakeCredentialStore>();
    std::shared_ptr<FakeProgressRepository> progress = std::make_shared<FakeProgressRepository>(clock);
    // Not owned: it points at the fake inside the hybrid engine and is valid only as long as that
    // lives.
    FakePlaybackEngine *engine = nullptr;
    std::shared_ptr<HybridPlaybackEngine> hybrid;
    std::shared_ptr<PlaybackController> controller;
    std::unique_ptr<VODPlayerModel> model;

    // Without credentials the store stays empty, which is how a test makes playback fail.
    explicit Rig(bool withCredentials = true)
    {
        auto primary = std::make_unique<FakePlaybackEngine>(clock);
        // The raw pointer must be taken before the move on the next line, which leaves primary
        // empty.
        engine = primary.get();
        hybrid = std::make_shared<HybridPlaybackEngine>(std::move(primary), nullptr, nullptr);
        controller = std::make_shared<PlaybackController>(hybrid, ReconnectPolicy::standard(), clock, 0);
        if (withCredentials)
            credentials->saveCredentials(portal(), kProfileID);
        model = std::make_unique<VODPlayerModel>(
            Profile { kProfileID, QStringLiteral("Zuhause"), ProfileKind::xtream, std::nullopt }, credentials, progress,
            controller, hybrid, [] { return true; }, VODPlayerModel::kCountdown, clock,
            [](PlaybackTarget) -> QCoro::Task<std::optional<Url>> { co_return std::nullopt; });
        // The lambda captures nothing and takes its argument by value, so all it needs lives in
        // the coroutine frame. When episode 4 ends it offers id 5 with the title "Folge 5" and the
        // subtitle "Staffel 1, Folge 5".
        model->setNextEpisodeProvider([](PlaybackTarget ended) -> QCoro::Task<std::optional<PlaybackTarget>> {
            co_return episode(ended.streamID + 1, QStringLiteral("Staffel 1, Folge %1").arg(ended.streamID + 1));
        });
    }

    // Hands the screen plain pointers to the model and view clock, which stay owned by the Rig.
    // The tests check the result for null and print the scene's errors in that case.
    QQuickItem *load(ScreenScene &scene)
    {
        return scene.load(QStringLiteral("Ondivo.Player"), QStringLiteral("VODPlayerScreen"),
            { { QStringLiteral("model"), QVariant::fromValue<QObject *>(model.get()) },
                { QStringLiteral("clock"), QVariant::fromValue<QObject *>(&viewClock) } });
    }

    // Emits the event as the engine would, then runs the event loop several times, because one
    // queued call may post another before the change reaches the screen. Some checks follow
    // directly, without waiting, and rely on this.
    void report(const PlaybackEvent &event)
    {
        engine->emitEvent(event);
        for (int i = 0; i < 6; ++i)
            QCoreApplication::processEvents();
    }

    // Start position handed to the engine by the latest play. Empty both when nothing was played
    // and when that play had no start position.
    std::optional<double> lastStart() const
    {
        return engine->plays().isEmpty() ? std::nullopt : engine->plays().last().startPosition;
    }
};

// True only for an item that exists, is visible and has almost finished fading in. A false result
// therefore also covers an item that is missing or still fading.
bool shown(ScreenScene &scene, const QString &name)
{
    QQuickItem *item = scene.find(name);
    return item && item->isVisible() && item->opacity() > 0.99;
}

} // namespace

// Qt Test runs each private slot as a test, and a slot ending in _data supplies the rows for its
// namesake. The tests share no members; each builds its own Rig.
class VODPlayerScreenTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void resumesShowsTheTitleAndTheBarFades()
    {
        // Created before the screen loads, so that messages from loading count as well; the last
        // check expects none.
        QtMessageRecorder warnings;
        Rig rig;
        PlaybackTarget film = episode(1);
        film.kind = PlaybackTargetKind::movie;
        film.title = QStringLiteral("Der lange Film");
        // Progress has to be saved before play() for the film to resume: 1200 of 5400 seconds are
        // stored, and the engine must be started at 1200.
        awaitTask(rig.progress->saveProgress(WatchProgress { film, 1200, 5400, false, rig.clock->now() }, kProfileID));
        awaitTask(rig.model->play(film));
        QCOMPARE(rig.lastStart(), std::optional<double>(1200));

        ScreenScene scene;
        QVERIFY2(rig.load(scene), qPrintable(scene.errors()));
        QCOMPARE(scene.find(QStringLiteral("title"))->property("text").toString(), QStringLiteral("Der lange Film"));
        QVERIFY(scene.find(QStringLiteral("topBar"))->isEnabled());

        // Four seconds without input are enough to take the bar away. The close button goes with
        // it, so a hidden bar can't be clicked.
        rig.clock->advance(4);
        QVERIFY(ScreenScene::waitFor([&] { return !scene.find(QStringLiteral("topBar"))->isEnabled(); }));
        QVERIFY(!scene.find(QStringLiteral("closeButton"))->isEnabled());

        scene.press(Qt::Key_Up);
        QVERIFY(scene.find(QStringLiteral("topBar"))->isEnabled());
        // Three seconds pass, a key is pressed, and three more pass. That is six since the first
        // key, longer than the four that hid the bar above, so it can still be enabled only if the
        // second key restarted the delay.
        rig.clock->advance(3);
        scene.press(Qt::Key_Right);
        rig.clock->advance(3);
        QVERIFY(scene.find(QStringLiteral("topBar"))->isEnabled());
        // Escape is the cover's: the screen lets it through.
        scene.press(Qt::Key_Escape);
        QVERIFY(rig.model->isPresented());

        scene.click(scene.find(QStringLiteral("closeButton")));
        QVERIFY(!rig.model->isPresented());
        // Closing also clears the title, so no old name is left behind.
        QCOMPARE(scene.find(QStringLiteral("title"))->property("text").toString(), QString());
        QCOMPARE(warnings.messages(), QStringList());
    }

    void statusOverlayFollowsTheController()
    {
        // An empty credential store makes play() end in the failed state.
        Rig rig(false);
        awaitTask(rig.model->play(episode(3)));
        ScreenScene scene;
        QVERIFY2(rig.load(scene), qPrintable(scene.errors()));
        QVERIFY(ScreenScene::waitFor([&] { return shown(scene, QStringLiteral("failedPanel")); }));
        QVERIFY(!scene.find(QStringLiteral("failedMessage"))->property("text").toString().isEmpty());
        QVERIFY(!shown(scene, QStringLiteral("bufferingSpinner")));

        // Saved before the click, so the retry has credentials to work with.
        rig.credentials->saveCredentials(portal(), kProfileID);
        scene.click(scene.find(QStringLiteral("retryButton")));
        QVERIFY(ScreenScene::waitFor([&] { return !shown(scene, QStringLiteral("failedPanel")); }));
        rig.report(PlaybackEvent::buffering());
        QVERIFY(shown(scene, QStringLiteral("bufferingSpinner")));
        QCOMPARE(scene.find(QStringLiteral("bufferingSpinner"))->scale(), 1.6);
        rig.report(PlaybackEvent::playing());
        QVERIFY(!shown(scene, QStringLiteral("bufferingSpinner")));
        QVERIFY(!shown(scene, QStringLiteral("reconnectPanel")));
    }

    void upNextCountsDownOnTheClockAndStartsTheNextEpisode()
    {
        Rig rig;
        awaitTask(rig.model->play(episode(4)));
        ScreenScene scene;
        QVERIFY2(rig.load(scene), qPrintable(scene.errors()));
        rig.report(PlaybackEvent::playing());
        // Nothing is offered while the episode is still playing; the card belongs to the finished
        // event.
        QVERIFY(!rig.model->hasUpNext());
        QVERIFY(!scene.find(QStringLiteral("upNextCard"))->isVisible());

        rig.report(PlaybackEvent::finished());
        QVERIFY(ScreenScene::waitFor([&] { return shown(scene, QStringLiteral("upNextCard")); }));
        QCOMPARE(scene.find(QStringLiteral("upNextTitle"))->property("text").toString(), QStringLiteral("Folge 5"));
        QCOMPARE(scene.find(QStringLiteral("upNextSubtitle"))->property("text").toString(),
            QStringLiteral("Staffel 1, Folge 5"));
        // The ended episode stays named in the bar until the next one starts.
        QCOMPARE(scene.find(QStringLiteral("title"))->property("text").toString(), QStringLiteral("Folge 4"));
        // Counted after the episode has ended, so any increase from here on comes from the
        // countdown.
        const qsizetype plays = rig.engine->plays().size();

        // Stops one second short of the countdown, where no new play may have begun; the single
        // second that follows must start exactly one.
        rig.clock->advance(VODPlayerModel::kCountdown - 1);
        QCOMPARE(rig.engine->plays().size(), plays);
        rig.clock->advance(1);
        QVERIFY(ScreenScene::waitFor([&] { return rig.engine->plays().size() == plays + 1; }));
        QVERIFY(ScreenScene::waitFor([&] { return !scene.find(QStringLiteral("upNextCard"))->isVisible(); }));
        QCOMPARE(scene.find(QStringLiteral("title"))->property("text").toString(), QStringLiteral("Folge 5"));

        // "Jetzt abspielen" starts the offered episode at once.
        rig.report(PlaybackEvent::finished());
        QVERIFY(ScreenScene::waitFor([&] { return shown(scene, QStringLiteral("upNextCard")); }));
        scene.click(scene.find(QStringLiteral("playNextButton")));
        // Episode 5 was the one that ended, so the provider offered 6.
        QVERIFY(ScreenScene::waitFor([&] {
            return scene.find(QStringLiteral("title"))->property("text").toString() == QStringLiteral("Folge 6");
        }));

        // "Abbrechen" closes the player rather than staying on the ended episode.
        rig.report(PlaybackEvent::finished());
        QVERIFY(ScreenScene::waitFor([&] { return shown(scene, QStringLiteral("upNextCard")); }));
        scene.click(scene.find(QStringLiteral("cancelNextButton")));
        QVERIFY(!rig.model->isPresented());
        // Lets a whole countdown pass after cancelling, to show that no leftover timer opens the
        // player again.
        rig.clock->advance(VODPlayerModel::kCountdown);
        QVERIFY(!rig.model->isPresented());
    }

    // While the film plays, its controls show; once it has ended there is nothing left to pause
    // or jump in: the controls give way and the next episode's card lies alone at the window's
    // bottom edge (no lone pause button beside it). The next episode brings the controls back.
    void theEndedFilmLeavesTheCardAloneAtTheBottom_data()
    {
        // The column name must match the variable in QFETCH, which looks the value up by that
        // name.
        QTest::addColumn<QSize>("window");
        QTest::newRow("1280×720") << QSize(1280, 720);
        QTest::newRow("1920×1080") << QSize(1920, 1080);
    }
    void theEndedFilmLeavesTheCardAloneAtTheBottom()
    {
        QFETCH(QSize, window);
        Rig rig;
        awaitTask(rig.model->play(episode(4)));
        ScreenScene scene(window);
        QVERIFY2(rig.load(scene), qPrintable(scene.errors()));
        rig.report(PlaybackEvent::playing());
        // Looks both items up afresh on every call, since they may be missing from the scene at
        // times; a missing item counts as not shown.
        const auto controlsShown = [&] {
            const QQuickItem *bar = scene.find(QStringLiteral("bottomBar"));
            const QQuickItem *pause = scene.find(QStringLiteral("playPause"));
            return bar && bar->isVisible() && pause && pause->isVisible();
        };
        QVERIFY(ScreenScene::waitFor(controlsShown));

        rig.report(PlaybackEvent::finished());
        QVERIFY(ScreenScene::waitFor([&] { return shown(scene, QStringLiteral("upNextCard")); }));
        QVERIFY(!controlsShown());
        // Expects no such item in the scene at all, which is stricter than a hidden one.
        QVERIFY(!scene.find(QStringLiteral("surfaceControls")));
        QQuickItem *card = scene.find(QStringLiteral("upNextCard"));
        const auto bottomOf = [](QQuickItem *item) { return item->mapToScene(QPointF(0, item->height())).y(); };
        // The card's lower edge must rest 24 pixels above the window's: at 696 for a height of
        // 720, at 1056 for 1080. Polled, because the card may still be moving when it first counts
        // as shown.
        QVERIFY(ScreenScene::waitFor([&] { return bottomOf(card) == window.height() - 24; }));
        // Later reveals of the bar bring back only the top bar.
        rig.clock->advance(3);
        scene.press(Qt::Key_Up);
        QVERIFY(!controlsShown());
        // The offer must outlast the three seconds and the key press, as the button clicked next
        // belongs to it.
        QVERIFY(rig.model->hasUpNext());

        scene.click(scene.find(QStringLiteral("playNextButton")));
        rig.report(PlaybackEvent::playing());
        QVERIFY(ScreenScene::waitFor(controlsShown));
        QVERIFY(ScreenScene::waitFor([&] { return !scene.find(QStringLiteral("upNextCard"))->isVisible(); }));
    }

    // The card is dark in either appearance: "Jetzt abspielen" is the dark scheme's light
    // capsule and stands out on it, "Abbrechen" stands back.
    void upNextCardDrawsItsButtonsInTheDarkSchemeInEitherAppearance_data()
    {
        QTest::addColumn<bool>("light");
        QTest::newRow("light") << true;
        QTest::newRow("dark") << false;
    }

    void upNextCardDrawsItsButtonsInTheDarkSchemeInEitherAppearance()
    {
        QFETCH(bool, light);
        Rig rig;
        awaitTask(rig.model->play(episode(4)));
        ScreenScene scene;
        // Set before loading, so the screen is built in this appearance from the start.
        scene.setAppearance(light ? AppearanceMode::light : AppearanceMode::dark);
        QVERIFY2(rig.load(scene), qPrintable(scene.errors()));
        rig.report(PlaybackEvent::finished());
        QVERIFY(ScreenScene::waitFor([&] { return shown(scene, QStringLiteral("upNextCard")); }));
        const QImage image = scene.grab();
        const QQuickItem *card = scene.find(QStringLiteral("upNextCard"));
        // A point 4 pixels in from the card's left edge at half its height, taken as the sample of
        // the card's own background.
        const QPointF corner = card->mapToScene(QPointF(4, card->height() / 2));
        const QColor glass = image.pixelColor(corner.toPoint());
        const QColor play = ScreenScene::capsuleFill(image, scene.find(QStringLiteral("playNextButton")));
        const QColor cancel = ScreenScene::capsuleFill(image, scene.find(QStringLiteral("cancelNextButton")));
        // The dark scheme's foreground and surface (a card still fading in may be a shade off).
        QVERIFY2(ScreenScene::contrast(play, QColor(0xFD, 0xFD, 0xFC)) < 1.1, qPrintable(play.name()));
        QVERIFY2(ScreenScene::contrast(cancel, QColor(0x2A, 0x2C, 0x2C)) < 1.1, qPrintable(cancel.name()));
        // Compares the two buttons with each other instead of fixing a value: if "Abbrechen" had a
        // contrast of 1.2 against the card, "Jetzt abspielen" would need more than 3.6.
        QVERIFY(ScreenScene::contrast(play, glass) > 3 * ScreenScene::contrast(cancel, glass));
    }

    void anEpisodeWithoutSubtitleShowsTitleOnly()
    {
        Rig rig;
        // Replaces the provider set by the Rig with one that gives no subtitle; it has to be in
        // place before the episode ends.
        rig.model->setNextEpisodeProvider([](PlaybackTarget ended) -> QCoro::Task<std::optional<PlaybackTarget>> {
            co_return episode(ended.streamID + 1);
        });
        awaitTask(rig.model->play(episode(8)));
        ScreenScene scene;
        QVERIFY2(rig.load(scene), qPrintable(scene.errors()));
        rig.report(PlaybackEvent::finished());
        QVERIFY(ScreenScene::waitFor([&] { return shown(scene, QStringLiteral("upNextCard")); }));
        // The subtitle item still exists but must be hidden, so an episode without one shows no
        // empty line.
        QVERIFY(!scene.find(QStringLiteral("upNextSubtitle"))->isVisible());
    }

    void goingAwayClosesThePlayer()
    {
        Rig rig;
        awaitTask(rig.model->play(episode(9)));
        // Read before the screen exists, so the final check sees only what closing adds.
        const qint64 revision = rig.model->progressRevision();
        {
            // The inner block destroys the scene while the Rig lives on, which stands for the
            // screen going away. The checks after it don't wait, so the player must already be
            // closed when the scene's destruction is done, with the progress revision raised
            // exactly once.
            ScreenScene scene;
            QVERIFY2(rig.load(scene), qPrintable(scene.errors()));
        }
        QVERIFY(!rig.model->isPresented());
        QCOMPARE(rig.controller->status().kind(), PlaybackControllerStatus::Case::idle);
        QCOMPARE(rig.model->progressRevision(), revision + 1);
    }
};

// Supplies main(). The moc file is included below because the Q_OBJECT class is defined in this
// source file and not in a header.
QTEST_MAIN(VODPlayerScreenTest)
#include "VODPlayerScreenTest.moc"
