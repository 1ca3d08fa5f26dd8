/*
 * Binds a small QML view to a multiview model over fake engines and checks that the two stay in
 * step. Picks go from the test through QML functions into the model, which finds the channels in
 * the fake catalog, and the result comes back through the slot list into the tiles of a Repeater.
 * The test reads the tiles as one text, and the error and the picker state through bound
 * properties. The catalog has to be filled before the first pick, and the recorder has to exist
 * before the view is created, so that its warnings are caught too.
 */
#include "UI/Multiview/MultiviewModel.h"
#include "tests/support/FakeCatalogRepository.h"
#include "tests/support/FakeCredentialStore.h"
#include "tests/support/FakePlaybackEngine.h"
#include "tests/support/FakeStreams.h"
#include "tests/support/ManualClock.h"
#include "tests/support/QtMessageRecorder.h"
#include "tests/support/RecordBuilders.h"
#include "tests/support/TaskWaiting.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

using namespace RecordBuilders;

namespace {

const QUuid kProfileID = QUuid::fromString(QStringLiteral("{3e4f5a6b-7c8d-4e9f-a0b1-c2d3e4f5a6b7}"));

// The delegate's required properties are filled from list roles of the same names, so renaming a
// role breaks the creation of the tiles. The Repeater has a model property of its own, which is
// why the list is reached through root.model. The shown() function writes one entry per tile, "*"
// for the one with the sound and "?" for one that lacks its engine or its playback. The row id is
// handled as text and goes back to the model in that form.
const char *const kView = "import QtQuick\n"
                          "import Ondivo.Multiview\n"
                          "import Ondivo.Player\n"
                          "import Ondivo.Shared\n"
                          "Item {\n"
                          "    id: root\n"
                          "    required property MultiviewModel model\n"
                          "    property string error: model.errorMessage\n"
                          "    property bool picking: model.isPickingChannel\n"
                          "    Repeater {\n"
                          "        id: tiles\n"
                          "        model: root.model.slots\n"
                          "        delegate: Item {\n"
                          "            required property string rowID\n"
                          "            required property string title\n"
                          "            required property string channelID\n"
                          "            required property HybridPlaybackEngine engine\n"
                          "            required property PlaybackController playback\n"
                          "            required property bool hasSound\n"
                          "        }\n"
                          "    }\n"
                          "    function shown() {\n"
                          "        let list = []\n"
                          "        for (let i = 0; i < tiles.count; ++i) {\n"
                          "            const tile = tiles.itemAt(i)\n"
                          "            list.push(tile.channelID + (tile.hasSound ? '*' : '') + "
                          "(tile.engine && tile.playback ? '' : '?'))\n"
                          "        }\n"
                          "        return list.join(' ')\n"
                          "    }\n"
                          "    function pick(id) { model.pickChannel(id) }\n"
                          "    function replaceFirst(id) {\n"
                          "        model.replacingSlotID = tiles.itemAt(0).rowID\n"
                          "        model.isPickingChannel = true\n"
                          "        model.pickChannel(id)\n"
                          "    }\n"
                          "    function soundTo(index) { model.selectAudio(tiles.itemAt(index).rowID) }\n"
                          "    function frameCount() { return model.frames(Qt.size(1600, 900)).length }\n"
                          "    function dismissError() { model.clearError() }\n"
                          "}\n";

} // namespace

class MultiviewQmlTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void tilesFollowThePicksAndARefusalIsTheError()
    {
        // Collects Qt messages from here on, including those from loading the QML. The last check
        // wants none, so a failed binding fails the test even when the texts match.
        QtMessageRecorder warnings;
        QTemporaryDir folder;
        auto clock = std::make_shared<ManualClock>();
        auto credentials = std::make_shared<FakeCredentialStore>();
        credentials->saveCredentials(portal(), kProfileID);
        auto catalog = std::make_shared<FakeCatalogRepository>();
        // Waits for the import to end, because the picks below name channels by id and the model
        // has to find them in the catalog.
        awaitTask(catalog->importChannels(kProfileID,
            FakeStreams::of(QList<Channel> { channel(QStringLiteral("a"), QStringLiteral("News"), 1),
                channel(QStringLiteral("b"), QStringLiteral("News"), 2),
                channel(QStringLiteral("c"), QStringLiteral("Sport"), 3) })));
        // Declared before the QML engine and the view, so it is destroyed after them and no
        // binding outlives it.
        MultiviewModel model(
            Profile { kProfileID, QStringLiteral("Zuhause"), ProfileKind::xtream, std::nullopt }, credentials, catalog,
            [clock] {
                return std::make_shared<HybridPlaybackEngine>(
                    std::make_unique<FakePlaybackEngine>(clock), std::make_unique<FakePlaybackEngine>(clock), nullptr);
            },
            clock, UserDefaults::inFile(folder.filePath(QStringLiteral("defaults.ini"))));

        QQmlEngine qml;
        QQmlComponent component(&qml);
        component.setData(kView, QUrl());
        // The view declares its model as required, so it has to be passed in at creation. Setting
        // it afterwards would be too late.
        std::unique_ptr<QObject> view(component.createWithInitialProperties(
            { { QStringLiteral("model"), QVariant::fromValue<QObject *>(&model) } }));
        QVERIFY2(view, qPrintable(component.errorString()));
        // Untyped QML functions take and return QVariant, and the invocation has to match that
        // exactly. An invalid argument means a call without one. If the call fails, the result
        // stays an invalid variant, which reads as an empty text or 0 and so fails the comparison.
        auto call = [&](const char *function, const QVariant &argument = QVariant()) {
            QVariant result;
            if (argument.isValid())
                QMetaObject::invokeMethod(
                    view.get(), function, Q_RETURN_ARG(QVariant, result), Q_ARG(QVariant, argument));
            else
                QMetaObject::invokeMethod(view.get(), function, Q_RETURN_ARG(QVariant, result));
            return result;
        };

        call("pick", QStringLiteral("a"));
        call("pick", QStringLiteral("b"));
        // Retries while the event loop runs, since the tiles need not have caught up when the
        // picks return.
        QTRY_COMPARE(call("shown").toString(), QStringLiteral("a* b"));
        // Gives b the sound first, so that replacing the first tile shows that the sound stays
        // where it is. The expected text goes from "a* b" to "c b*".
        call("soundTo", 1);
        call("replaceFirst", QStringLiteral("c"));
        QTRY_COMPARE(call("shown").toString(), QStringLiteral("c b*"));
        // A successful pick closes the picker and forgets which slot was to be replaced. Otherwise
        // the next pick would replace a slot again instead of adding one.
        QVERIFY(!view->property("picking").toBool());
        QCOMPARE(model.replacingSlotID(), std::nullopt);

        model.setLayout(MultiviewLayout::pip);
        // One frame per slot, and two slots are shown. This also proves that QML can call frames()
        // with a size and read the list it returns.
        QCOMPARE(call("frameCount").toInt(), 2);

        // No slot is marked for replacement any more, so this is an add, and b is already on
        // screen. The refusal reaches the bound error property and leaves the tiles alone.
        call("pick", QStringLiteral("b"));
        QTRY_COMPARE(view->property("error").toString(), MultiviewModel::duplicateMessage());
        QCOMPARE(call("shown").toString(), QStringLiteral("c b*"));
        call("dismissError");
        // Read at once, since the binding is updated while the model signals the change.
        QCOMPARE(view->property("error").toString(), QString());
        QCOMPARE(warnings.messages(), QStringList());
    }
};

QTEST_MAIN(MultiviewQmlTest)
#include "MultiviewQmlTest.moc"
