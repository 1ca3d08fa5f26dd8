/*
 * Drives an OrganizationModel through a small inline QML view, checking that property bindings,
 * row roles and script calls reach the model and come back. The model works on fake repositories
 * filled with two channels, and the QML functions stand in for menu entries and the name sheet.
 * One test runs the whole sequence on the same objects: mark a favorite, rename a group, then make
 * the store fail. Later steps rely on the state left by earlier ones, such as the single favorite
 * that must survive the failed save.
 */
#include "Core/Runtime/AppError.h"
#include "UI/Organization/OrganizationModel.h"
#include "tests/support/FakeCatalogRepository.h"
#include "tests/support/FakeError.h"
#include "tests/support/FakeOrganizationRepository.h"
#include "tests/support/FakeStreams.h"
#include "tests/support/QtMessageRecorder.h"
#include "tests/support/RecordBuilders.h"
#include "tests/support/TaskWaiting.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QtTest>

#include <memory>

class OrganizationQmlTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void theMenusAndTheNameSheetEditByID()
    {
        // Created ahead of the model and the QML engine, so the exact list compared at the end
        // also covers anything they print while loading or binding.
        QtMessageRecorder warnings;
        Profile profile;
        profile.id = QUuid::createUuid();
        profile.name = QStringLiteral("Zuhause");
        auto catalog = std::make_shared<FakeCatalogRepository>();
        awaitTask(catalog->importChannels(profile.id,
            FakeStreams::of(QList<Channel> { RecordBuilders::channel(QStringLiteral("a"), QStringLiteral("Sport")),
                RecordBuilders::channel(QStringLiteral("b"), QStringLiteral("Sport")) })));
        auto store = std::make_shared<FakeOrganizationRepository>();
        OrganizationModel organization(profile, store, catalog);
        awaitTask(organization.reload());

        QQmlEngine engine;
        QQmlComponent component(&engine);
        // The readonly properties are bindings on the model, so reading them from C++ shows
        // whether its change signals arrived in QML. The delegate's required properties tie the
        // rows to the role names rowID and title.
        component.setData("import QtQuick\n"
                          "import Ondivo.Organization\n"
                          "import Ondivo.Shared\n"
                          "Item {\n"
                          "    id: root\n"
                          "    required property OrganizationModel organization\n"
                          "    readonly property bool naming: organization.pendingEditKind === "
                          "OrganizationModel.EditKind.renameGroup\n"
                          "    readonly property string startText: organization.pendingEditText\n"
                          "    readonly property string error: organization.errorMessage\n"
                          "    Repeater {\n"
                          "        id: favorites\n"
                          "        model: root.organization.favoriteRows\n"
                          "        delegate: Item {\n"
                          "            required property string rowID\n"
                          "            required property string title\n"
                          "        }\n"
                          "    }\n"
                          "    function favoriteID(index) { return favorites.itemAt(index).rowID }\n"
                          "    function favoriteTitle(index) { return favorites.itemAt(index).title }\n"
                          "    function toggle(id) { organization.toggleFavorite(id) }\n"
                          "    function rename() { organization.editGroupName(GroupArea.Live, \"Sport\") }\n"
                          "    function save(text) { organization.savePendingEdit(text) }\n"
                          "    function shownName() { return organization.groupName(\"Sport\", GroupArea.Live) }\n"
                          "    function clear() { organization.clearError() }\n"
                          "}\n",
            QUrl());
        // A required property has to be set during creation, so the model goes in as an initial
        // property. The view is declared after the model and the engine and is therefore destroyed
        // before both.
        const std::unique_ptr<QObject> view(component.createWithInitialProperties(
            { { QStringLiteral("organization"), QVariant::fromValue<QObject *>(&organization) } }));
        QVERIFY2(view, qPrintable(component.errorString()));

        // Parameters of untyped QML functions are QVariant, which is why arguments and return
        // values are wrapped. The row may appear only after the event loop has run, hence the QTRY
        // comparison.
        QMetaObject::invokeMethod(view.get(), "toggle", Q_ARG(QVariant, QStringLiteral("b")));
        QTRY_COMPARE(organization.favoriteRows()->count(), 1);
        QVariant value;
        QMetaObject::invokeMethod(view.get(), "favoriteID", Q_RETURN_ARG(QVariant, value), Q_ARG(QVariant, 0));
        QCOMPARE(value.toString(), QStringLiteral("b"));
        QMetaObject::invokeMethod(view.get(), "favoriteTitle", Q_RETURN_ARG(QVariant, value), Q_ARG(QVariant, 0));
        QCOMPARE(value.toString(), organization.favorites().first().name);

        // Opening and closing the name edit takes effect within the call and is checked at once;
        // the new group name is waited for.
        QMetaObject::invokeMethod(view.get(), "rename");
        QVERIFY(view->property("naming").toBool());
        QCOMPARE(view->property("startText").toString(), QStringLiteral("Sport"));
        QMetaObject::invokeMethod(view.get(), "save", Q_ARG(QVariant, QStringLiteral("Fussball")));
        QVERIFY(!view->property("naming").toBool());
        QTRY_COMPARE(organization.groupName(QStringLiteral("Sport"), GroupArea::live), QStringLiteral("Fussball"));
        QMetaObject::invokeMethod(view.get(), "shownName", Q_RETURN_ARG(QVariant, value));
        QCOMPARE(value.toString(), QStringLiteral("Fussball"));

        // From here on saving fails: the second toggle must leave the count at 1 and put the save
        // message into the error property.
        store->failWith(FakeError::make());
        QMetaObject::invokeMethod(view.get(), "toggle", Q_ARG(QVariant, QStringLiteral("a")));
        QTRY_COMPARE(view->property("error").toString(), OrganizationModel::saveFailedMessage());
        QCOMPARE(organization.favoriteRows()->count(), 1);
        QMetaObject::invokeMethod(view.get(), "clear");
        QCOMPARE(view->property("error").toString(), QString());
        // Comparing the whole list proves two things: the failure was logged with its cause, and
        // the QML produced no warnings of its own.
        QCOMPARE(warnings.messages(),
            QStringList {
                OrganizationModel::saveFailedMessage() + u' ' + AppError::localizedDescription(FakeError::make()) });
    }
};

QTEST_MAIN(OrganizationQmlTest)
#include "OrganizationQmlTest.moc"
