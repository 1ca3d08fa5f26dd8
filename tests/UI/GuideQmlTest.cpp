/*
 * Loads a small inline QML view on a real GuideViewModel and EPGModel and checks what bindings see
 * and what calls from QML set off. Fakes supply the catalogue, programmes, credentials and clock,
 * while a recording live source notes what it was asked to play. Control runs from the test
 * through QMetaObject into the view's functions and on to the models; results come back through
 * the view's properties. Group, programme and import reads may end after the call that starts
 * them, so the test waits for their results. Channels and programmes have to be imported before a
 * group is opened.
 */
#include "UI/Guide/GuideViewModel.h"
#include "tests/support/FakeCatalogRepository.h"
#include "tests/support/FakeCredentialStore.h"
#include "tests/support/FakeEPGProvider.h"
#include "tests/support/FakeEPGRepository.h"
#include "tests/support/FakeError.h"
#include "tests/support/FakeStreams.h"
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

// Shared by the live source, the EPGModel, the saved credentials and both imports; with differing
// ids the models would look in a profile that holds no data.
const QUuid kProfileID = QUuid::fromString(QStringLiteral("{7c2d9e1f-4a3b-4c5d-9e8f-0a1b2c3d4e5f}"));

// The live model as far as the grid reaches it: what it was asked to play.
class RecordingLive : public LiveGuideSource
{
public:
    QList<ChannelGroup> listed;
    std::shared_ptr<FakeCatalogRepository> store = std::make_shared<FakeCatalogRepository>();
    // Borrowed: the EPGModel is a local of the test and is set here once it is built.
    EPGModel *guide = nullptr;
    QStringList played;

    QList<ChannelGroup> groups() const override { return listed; }
    QUuid profileID() const override { return kProfileID; }
    std::shared_ptr<CatalogRepository> catalog() const override { return store; }
    EPGModel *epg() const override { return guide; }
    void play(const Channel &channel, const QList<Channel> &queue) override
    {
        // The queue's size shows how many channels went along with the chosen one, as in "s1 of 1"
        // for a group of one.
        played.append(channel.id + QStringLiteral(" of ") + QString::number(queue.size()));
    }
    // The cut at 21:00 parts the two Sport programmes: Fussball from 20:00 can be caught up,
    // Tennis from 21:00 can't, as the comparison is strict.
    bool canCatchUp(const Channel &, const EPGProgramme &programme) const override { return programme.start < at(21); }
    QCoro::Task<> playCatchup(EPGProgramme programme, Channel channel) override
    {
        played.append(channel.id + QStringLiteral(" from ") + programme.title);
        co_return;
    }
};

// Both models are required properties, so the view can't be created without them. The star in
// programmes() makes canCatchUp visible as text, and row() reads the Repeater's delegate, so it
// works only once that item exists.
const char *const kView = "import QtQuick\n"
                          "import Ondivo.Guide\n"
                          "import Ondivo.Shared\n"
                          "Item {\n"
                          "    id: root\n"
                          "    required property GuideViewModel model\n"
                          "    required property EPGModel guide\n"
                          "    property string group: model.selectedGroupName\n"
                          "    property double windowStart: model.windowStartSeconds\n"
                          "    property string error: guide.errorMessage\n"
                          "    property bool failed: guide.status === EPGModel.StatusCase.failed\n"
                          "    Repeater {\n"
                          "        id: rows\n"
                          "        model: root.model.channels\n"
                          "        delegate: Item {\n"
                          "            required property string rowID\n"
                          "            required property string title\n"
                          "            required property int number\n"
                          "        }\n"
                          "    }\n"
                          "    function row(index) { return rows.itemAt(index).rowID + ' ' + "
                          "rows.itemAt(index).number }\n"
                          "    function programmes(id) {\n"
                          "        return model.channelProgrammes(id).map(p => p.title + (p.canCatchUp ? ' *' : ''))"
                          ".join(', ')\n"
                          "    }\n"
                          "    function open(group) { model.selectGroup(group) }\n"
                          "    function play(id) { model.playChannel(id) }\n"
                          "    function catchUp(id, start) { model.playCatchup(id, start) }\n"
                          "    function importGuide() { guide.refreshGuide() }\n"
                          "    function dismiss() { guide.clearError() }\n"
                          "}\n";

} // namespace

class GuideQmlTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void theGridBindsItsGroupChannelsAndProgrammesAndPlaysByID()
    {
        // Recording begins before the engine exists, so that messages from loading the view count
        // too.
        QtMessageRecorder warnings;
        auto clock = std::make_shared<ManualClock>(at(20, 10));
        auto live = std::make_shared<RecordingLive>();
        auto programmes = std::make_shared<FakeEPGRepository>();
        auto credentials = std::make_shared<FakeCredentialStore>();
        credentials->saveCredentials(portal(), kProfileID);
        auto provider = std::make_shared<FakeEPGProvider>();
        // The same text has to come back as the guide's errorMessage when the import runs at the
        // end.
        provider->failure = FakeError::make(QStringLiteral("Kein Programmführer"));
        EPGModel guide(
            Profile { kProfileID, QStringLiteral("Zuhause"), ProfileKind::xtream, std::nullopt }, programmes,
            live->store, credentials, [provider](const XtreamCredentials &) { return provider; },
            EPGModel::PlaylistProviderFactory(), clock, EPGModel::kStaleAfter, [] { return 0.0; });
        live->guide = &guide;
        awaitTask(live->store->importChannels(kProfileID,
            FakeStreams::of(QList<Channel> { channel(QStringLiteral("n1"), QStringLiteral("News"), 4,
                                                 QStringLiteral("ard.de"), QStringLiteral("Das Erste")),
                channel(QStringLiteral("s1"), QStringLiteral("Sport"), 7, QStringLiteral("sport.de")) })));
        // Read after the import, because groups() hands out this list and doesn't look into the
        // store.
        live->listed = awaitTask(live->store->groups(kProfileID));
        awaitTask(programmes->importProgrammes(kProfileID,
            FakeStreams::of(
                QList<EPGProgramme> { programme(QStringLiteral("sport.de"), at(20), at(21), QStringLiteral("Fussball")),
                    programme(QStringLiteral("sport.de"), at(21), at(22), QStringLiteral("Tennis")) })));
        // Both filters let everything through, so locks and hidden channels play no part here.
        GuideViewModel model(
            live, clock, [](const ChannelGroup &) { return true; }, [](const Channel &) { return true; });

        QQmlEngine qml;
        QQmlComponent component(&qml);
        component.setData(kView, QUrl());
        // Declared last, the view is destroyed before the engine and the two models its bindings
        // read.
        std::unique_ptr<QObject> view(
            component.createWithInitialProperties({ { QStringLiteral("model"), QVariant::fromValue<QObject *>(&model) },
                { QStringLiteral("guide"), QVariant::fromValue<QObject *>(&guide) } }));
        QVERIFY2(view, qPrintable(component.errorString()));
        // The clock reads 20:10. The last half-hour mark is 20:00, and the window starts 30
        // minutes before that, at 19:30.
        QCOMPARE(view->property("windowStart").toDouble(), at(19, 30).secondsSince1970);

        QVERIFY(QMetaObject::invokeMethod(view.get(), "open", Q_ARG(QVariant, QStringLiteral("Sport"))));
        QTRY_COMPARE(view->property("group").toString(), QStringLiteral("Sport"));
        // Sport's only channel has to arrive first; without it row(0) would find no item.
        QTRY_COMPARE(model.channelRows()->count(), 1);
        QVariant text;
        // Untyped parameters and results of a QML function are QVariant in the meta-object, so the
        // arguments have to be passed as such.
        QVERIFY(QMetaObject::invokeMethod(view.get(), "row", Q_RETURN_ARG(QVariant, text), Q_ARG(QVariant, 0)));
        QCOMPARE(text.toString(), QStringLiteral("s1 7"));
        // A filled row doesn't mean that its programmes are there yet, so they are awaited
        // separately.
        QTRY_VERIFY(!model.programmes().isEmpty());
        QVERIFY(QMetaObject::invokeMethod(
            view.get(), "programmes", Q_RETURN_ARG(QVariant, text), Q_ARG(QVariant, QStringLiteral("s1"))));
        QCOMPARE(text.toString(), QStringLiteral("Fussball *, Tennis"));

        QVERIFY(QMetaObject::invokeMethod(view.get(), "play", Q_ARG(QVariant, QStringLiteral("s1"))));
        // A catch-up is named by channel id and start in seconds, a plain number in QML; 20:00
        // picks Fussball.
        QVERIFY(QMetaObject::invokeMethod(
            view.get(), "catchUp", Q_ARG(QVariant, QStringLiteral("s1")), Q_ARG(QVariant, at(20).secondsSince1970)));
        QCOMPARE(live->played, QStringList({ QStringLiteral("s1 of 1"), QStringLiteral("s1 from Fussball") }));

        // QML reports a failing binding as a message and carries on, so the checks above could
        // pass in spite of one. This covers what ran up to here, before the import is made to
        // fail.
        QCOMPARE(warnings.messages(), QStringList());

        QVERIFY(QMetaObject::invokeMethod(view.get(), "importGuide"));
        QTRY_COMPARE(view->property("error").toString(), QStringLiteral("Kein Programmführer"));
        QVERIFY(view->property("failed").toBool());
        QVERIFY(QMetaObject::invokeMethod(view.get(), "dismiss"));
        // Clearing takes effect within the call, so unlike the import's error it needs no waiting.
        QCOMPARE(view->property("error").toString(), QString());
        QVERIFY(!view->property("failed").toBool());
    }
};

// Qt Quick needs a GUI application, which QTEST_GUILESS_MAIN wouldn't create.
QTEST_MAIN(GuideQmlTest)
#include "GuideQmlTest.moc"
