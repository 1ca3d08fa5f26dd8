/*
 * Compiles a QML component from a string and drives SettingsModel through it, so property
 * bindings, enum values and invokable methods are checked across the C++/QML boundary. Values are
 * changed from one side and read back on the other: C++ sets the tile size, QML functions set the
 * rest, and both the bound properties and the stored settings are compared. The steps share one
 * model, one fake repository and one manual clock, so their order matters: the save count covers
 * the edits before it, and the failing reload comes last.
 */
#include "UI/Settings/SettingsModel.h"
#include "tests/support/FakeError.h"
#include "tests/support/FakeSettingsRepository.h"
#include "tests/support/ManualClock.h"
#include "tests/support/QtMessageRecorder.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QtTest>

#include <memory>

class SettingsQmlTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void thePagesBindTheFieldsAndTheHomeLayout()
    {
        // Created before the engine, so warnings raised while the component is compiled or bound
        // are recorded too.
        QtMessageRecorder warnings;
        // Time passes only through advance(), so the delayed save cannot run in the middle of the
        // edits below.
        auto clock = std::make_shared<ManualClock>();
        auto repository = std::make_shared<FakeSettingsRepository>();
        SettingsModel settings(repository, clock, 0.4);
        // Set before the view exists, so the first evaluation of "large" must already see the
        // value.
        settings.update([](AppSettings &changed) { changed.tileSize = TileSize::large; });

        // Declared after the model, so the view, component and engine are destroyed first and no
        // binding outlives the settings it reads.
        QQmlEngine engine;
        QQmlComponent component(&engine);
        component.setData("import QtQuick\n"
                          "import Ondivo.Settings\n"
                          "import Ondivo.Shared\n"
                          "Item {\n"
                          "    id: root\n"
                          "    required property SettingsModel settings\n"
                          "    readonly property bool large: settings.tileSize === TileSize.Large\n"
                          "    readonly property bool filled: settings.aspect === AspectMode.Fill\n"
                          "    readonly property bool standard: settings.isStandardHomeLayout\n"
                          "    readonly property string error: settings.errorMessage\n"
                          "    Repeater {\n"
                          "        id: sections\n"
                          "        model: root.settings.homeSectionRows\n"
                          "        delegate: Item {\n"
                          "            required property string rowID\n"
                          "            required property string title\n"
                          "            required property bool hidden\n"
                          "        }\n"
                          "    }\n"
                          "    function fill() { settings.aspect = AspectMode.Fill }\n"
                          "    function zone(id) { settings.timeZoneID = id }\n"
                          "    function title(index) { return sections.itemAt(index).title }\n"
                          "    function hidden(index) { return sections.itemAt(index).hidden }\n"
                          "    function toggle(index) { settings.toggleHomeSection(sections.itemAt(index).rowID) }\n"
                          "    function reload() { settings.reload() }\n"
                          "    function clear() { settings.clearError() }\n"
                          "}\n",
            QUrl());
        // A required property has to be given at creation; set afterwards, it would make the
        // creation fail. The pointer refers to the model on the stack, which the view does not
        // own.
        const std::unique_ptr<QObject> view(component.createWithInitialProperties(
            { { QStringLiteral("settings"), QVariant::fromValue<QObject *>(&settings) } }));
        QVERIFY2(view, qPrintable(component.errorString()));

        QVERIFY(view->property("large").toBool());
        QVERIFY(!view->property("filled").toBool());
        QMetaObject::invokeMethod(view.get(), "fill");
        QVERIFY(view->property("filled").toBool());
        QCOMPARE(settings.settings().aspect, AspectMode(AspectMode::fill));
        // Parameters of an untyped QML function are QVariants, so the argument has to be wrapped
        // as one for invokeMethod to find the function.
        QMetaObject::invokeMethod(view.get(), "zone", Q_ARG(QVariant, QStringLiteral("Europe/Zurich")));
        QCOMPARE(settings.settings().timeZoneID, QStringLiteral("Europe/Zurich"));
        // An empty string from QML removes the time zone: the model holds no value, not an empty
        // text.
        QMetaObject::invokeMethod(view.get(), "zone", Q_ARG(QVariant, QString()));
        QCOMPARE(settings.settings().timeZoneID, std::nullopt);

        QVariant value;
        QMetaObject::invokeMethod(view.get(), "title", Q_RETURN_ARG(QVariant, value), Q_ARG(QVariant, 1));
        QCOMPARE(value.toString(), HomeSection(HomeSection::continueWatching).title());
        QVERIFY(view->property("standard").toBool());
        // The row's own ID is passed to the model, not its index. The hidden section keeps its
        // place, so row 1 can still be asked for its state afterwards.
        QMetaObject::invokeMethod(view.get(), "toggle", Q_ARG(QVariant, 1));
        QMetaObject::invokeMethod(view.get(), "hidden", Q_RETURN_ARG(QVariant, value), Q_ARG(QVariant, 1));
        QVERIFY(value.toBool());
        QVERIFY(settings.settings().hiddenHomeSections.contains(HomeSection::continueWatching));
        QVERIFY(!view->property("standard").toBool());

        // Five edits came before this: tile size, aspect, two time zones and one toggle. Passing
        // the full delay of 0.4 saves them together, once.
        clock->advance(0.4);
        QCOMPARE(repository->saves, 1);
        // Set after the save, so the failure meets the reload alone. The expected message has to
        // be announced before it is logged.
        repository->failWith(FakeError::make(QStringLiteral("Datei kaputt")));
        QTest::ignoreMessage(QtCriticalMsg, "Einstellungen nicht gelesen: Datei kaputt");
        QMetaObject::invokeMethod(view.get(), "reload");
        QTRY_COMPARE(view->property("error").toString(), SettingsModel::loadFailedMessage());
        QMetaObject::invokeMethod(view.get(), "clear");
        QCOMPARE(view->property("error").toString(), QString());
        // The load failure is the sole message, so no binding or type warning came from the QML.
        QCOMPARE(warnings.messages(), QStringList { QStringLiteral("Einstellungen nicht gelesen: Datei kaputt") });
    }
};

QTEST_MAIN(SettingsQmlTest)
#include "SettingsQmlTest.moc"
