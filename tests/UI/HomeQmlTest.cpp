/*
 * Loads a small QML page against a real HomeModel to check that its properties, lists and enum
 * values can be used from QML. The repositories are fakes filled beforehand; the page starts the
 * load itself, and its Repeaters note each delegate they create in plain arrays that the test
 * reads back as properties. A second load with a failing progress read then shows how the failure
 * reaches the page. Warnings are recorded throughout and must be none at the end.
 */
#include "UI/Home/HomeModel.h"
#include "tests/support/FakeError.h"
#include "tests/support/FakeProgressRepository.h"
#include "tests/support/FakeStreams.h"
#include "tests/support/FakeVODRepository.h"
#include "tests/support/ManualClock.h"
#include "tests/support/QtMessageRecorder.h"
#include "tests/support/RecordBuilders.h"
#include "tests/support/TaskWaiting.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QtTest>

#include <memory>

using namespace RecordBuilders;

namespace {

const QUuid kProfileID = QUuid::fromString(QStringLiteral("{8c3a1f5e-2d4b-4c6a-9e7f-0b1d2c3e4f5a}"));

// Without a group name, unlike a usual catalogue title; the page under test shows the id, title
// and fraction and needs no more.
PlaybackTarget movieTarget(qint64 id)
{
    PlaybackTarget target;
    target.kind = PlaybackTarget::Kind::movie;
    target.streamID = id;
    target.containerExtension = QStringLiteral("mp4");
    target.title = QStringLiteral("Film %1").arg(id);
    return target;
}

}

class HomeQmlTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void theHomePageReadsItsRowsAndItsFailureState()
    {
        auto clock = std::make_shared<ManualClock>(Instant(1'700'000'000));
        auto progress = std::make_shared<FakeProgressRepository>(clock);
        auto vod = std::make_shared<FakeVODRepository>(clock);
        // 900 of 3600 seconds is exactly 0.25, so the fraction turns into a short string without
        // rounding when QML joins it to the title.
        awaitTask(progress->saveProgress(WatchProgress(movieTarget(1), 900, 3600, false, clock->now()), kProfileID));
        awaitTask(vod->importItems(kProfileID, VODKind::movie,
            FakeStreams::of(QList<VODItem> { vodItem(VODKind::movie, 5, QStringLiteral("Drama"), Instant(100)) })));
        Profile profile;
        profile.id = kProfileID;
        // There is no shelf publisher here, and the load has to manage without one. The model is
        // declared before engine and page and so is destroyed after them, while their bindings
        // still point to it.
        HomeModel model(
            profile, progress, nullptr, [] { return true; }, [](const WatchProgress &) { return true; }, vod, clock);

        // Started before the engine exists, so that messages from compiling the page and from its
        // first bindings are caught too.
        QtMessageRecorder warnings;
        QQmlEngine engine;
        QQmlComponent component(&engine);
        // The required properties of a delegate are filled from the list roles of the same name,
        // so a renamed role breaks the page. The arrays are assigned anew with concat because
        // changing a var array in place sends no change signal. Since they only grow, a row that
        // is created twice also appears twice.
        component.setData("import QtQuick\n"
                          "import Ondivo.Home\n"
                          "import Ondivo.Library\n"
                          "Item {\n"
                          "    id: root\n"
                          "    required property HomeModel model\n"
                          "    property bool failed: model.loadFailed\n"
                          "    property string error: model.errorMessage\n"
                          "    property PosterList resumable: model.continueWatchingList\n"
                          "    property var cards: []\n"
                          "    Repeater {\n"
                          "        model: root.resumable\n"
                          "        onItemAdded: (index, item) => root.cards = root.cards.concat(\n"
                          "            [item.rowID + ' ' + item.title + ' ' + item.fraction])\n"
                          "        delegate: Item {\n"
                          "            required property string rowID\n"
                          "            required property string title\n"
                          "            required property double fraction\n"
                          "        }\n"
                          "    }\n"
                          "    property var newMovies: []\n"
                          "    Repeater {\n"
                          "        model: root.model.recentMovieList\n"
                          "        onItemAdded: (index, item) => root.newMovies = root.newMovies.concat([item.rowID])\n"
                          "        delegate: Item { required property string rowID }\n"
                          "    }\n"
                          "    property var slides: []\n"
                          "    Repeater {\n"
                          "        model: root.model.featuredList\n"
                          "        onItemAdded: (index, item) => root.slides = root.slides.concat([item.rowID\n"
                          "            + (item.featuredCase === HomeFeatured.Channel ? ' live' : ' weiter')])\n"
                          "        delegate: Item {\n"
                          "            required property string rowID\n"
                          "            required property int featuredCase\n"
                          "        }\n"
                          "    }\n"
                          "    function load() { model.startLoad() }\n"
                          "}\n",
            QUrl());
        // The page's model is a required property and has to be there at creation; setting it
        // afterwards would be too late.
        std::unique_ptr<QObject> page(component.createWithInitialProperties(
            { { QStringLiteral("model"), QVariant::fromValue<QObject *>(&model) } }));
        QVERIFY2(page, qPrintable(component.errorString()));

        // The call returns before the data is there, so the next check runs the event loop until
        // the new titles arrive. The progress is read ahead of them, which is why the cards can be
        // compared without waiting.
        QMetaObject::invokeMethod(page.get(), "load");
        QTRY_COMPARE(page->property("newMovies").toStringList(), QStringList { QStringLiteral("movie-5") });
        QCOMPARE(page->property("cards").toStringList(), QStringList { QStringLiteral("movie-1 Film 1 0.25") });
        // The load leaves the slides empty; they are set by hand from the loaded progress and a
        // channel. The Repeater builds its delegates at once, and the two endings show that QML
        // can compare featuredCase with the enum.
        model.setFeatured(HomeModel::featured(
            model.continueWatching(), channel(QStringLiteral("c1"), QStringLiteral("News")), {}, 5));
        QCOMPARE(page->property("slides").toStringList(),
            (QStringList { QStringLiteral("movie-1 weiter"), QStringLiteral("c1 live") }));

        // A failed read is the page's own failure state, not an alert; the rows stay.
        progress->failWith(FakeError::make());
        QMetaObject::invokeMethod(page.get(), "load");
        QTRY_VERIFY(page->property("failed").toBool());
        QCOMPARE(page->property("error").toString(), QString());
        // Still a single entry: had the failed load cleared and refilled the list, the Repeater
        // would have added the card a second time.
        QCOMPARE(page->property("cards").toStringList(), QStringList { QStringLiteral("movie-1 Film 1 0.25") });
        QCOMPARE(warnings.messages(), QStringList());
    }
};

QTEST_MAIN(HomeQmlTest)
#include "HomeQmlTest.moc"
