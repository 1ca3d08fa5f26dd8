/*
 * Runs small inline QML documents in a real QQmlEngine against an AppModel and a BackupService, so
 * that bindings and calls from QML into the C++ objects are tested without the app's own pages.
 * Each test fills fake repositories, builds the object under test on them and hands it to the QML
 * root as a required property. It then drives the root's functions through the meta-object system
 * and reads the results back from the root's bound properties. A message recorder is created first
 * in each test and must be empty at the end, so a recorded warning fails a test whose values were
 * right.
 */
#include "Core/Runtime/Text.h"
#include "UI/App/AppModel.h"
#include "UI/App/BackupService.h"
#include "tests/support/FakeActiveProfileStore.h"
#include "tests/support/FakeCredentialStore.h"
#include "tests/support/FakeError.h"
#include "tests/support/FakeOrganizationRepository.h"
#include "tests/support/FakeProfileRepository.h"
#include "tests/support/FakeProgressRepository.h"
#include "tests/support/FakeSettingsRepository.h"
#include "tests/support/ManualClock.h"
#include "tests/support/QtMessageRecorder.h"
#include "tests/support/TaskWaiting.h"

#include <QFile>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

namespace {

const QUuid kHome = QUuid::fromString(QStringLiteral("{0a000000-0000-4000-8000-000000000001}"));
const QUuid kOffice = QUuid::fromString(QStringLiteral("{0b000000-0000-4000-8000-000000000002}"));

Profile profile(QUuid id, const QString &name)
{
    return Profile { id, name, ProfileKind::xtream, std::nullopt };
}

// The co_return is never reached, but it makes this function a coroutine. Without it the error
// would leave the call itself instead of travelling in the returned task, where sign-out awaits
// it.
QCoro::Task<> failingCleanup(QUuid)
{
    throw FakeError();
    co_return;
}

// Returns null when the QML doesn't compile or a required property is absent from the map, with
// the reason printed as a warning, so callers check the result first. The caller owns the object,
// which may outlive the local component but not the engine.
std::unique_ptr<QObject> create(QQmlEngine &engine, const QByteArray &qml, const QVariantMap &properties)
{
    QQmlComponent component(&engine);
    component.setData(qml, QUrl());
    std::unique_ptr<QObject> object(component.createWithInitialProperties(properties));
    if (!object)
        qWarning().noquote() << component.errorString();
    return object;
}

} // namespace

class AppQmlTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void theWindowFollowsThePhaseAndTheProfilesByID()
    {
        QtMessageRecorder warnings;
        auto repository = std::make_shared<FakeProfileRepository>();
        awaitTask(repository->addProfile(profile(kHome, QStringLiteral("Heim"))));
        awaitTask(repository->addProfile(profile(kOffice, QStringLiteral("Büro"))));
        // Sign-out fails at its first clean-up and keeps the profile.
        AppModel model(repository, std::make_shared<FakeActiveProfileStore>(), std::make_shared<FakeCredentialStore>(),
            { &failingCleanup }, {}, {}, std::nullopt);
        // The checks below need this task to be finished: they expect the first profile added,
        // kHome, to be live.
        awaitTask(model.start());

        // Declared after the model and before the view. Locals are destroyed in reverse order, so
        // the view goes first, then the engine, and the model that the bindings read goes last.
        QQmlEngine engine;
        const std::unique_ptr<QObject> view = create(engine,
            "import QtQuick\n"
            "import Ondivo.App\n"
            "import Ondivo.Shared\n"
            "Item {\n"
            "    id: root\n"
            "    required property AppModel model\n"
            "    readonly property bool live: model.phaseCase === AppPhase.Live\n"
            "    readonly property string shown: model.liveProfileID\n"
            "    readonly property string error: model.errorMessage\n"
            "    Repeater {\n"
            "        id: rows\n"
            "        model: root.model.profileRows\n"
            "        delegate: Item {\n"
            "            required property string rowID\n"
            "            required property string title\n"
            "        }\n"
            "    }\n"
            "    function rowID(index) { return rows.itemAt(index).rowID }\n"
            "    function title(index) { return rows.itemAt(index).title }\n"
            "    function select(id) { model.selectProfile(id) }\n"
            "    function signOut(id) { model.signOut(id) }\n"
            "    function clear() { model.clearError() }\n"
            "}\n",
            { { QStringLiteral("model"), QVariant::fromValue<QObject *>(&model) } });
        QVERIFY(view);

        QVERIFY(view->property("live").toBool());
        QCOMPARE(view->property("shown").toString(), Text::uuidString(kHome));
        // Untyped QML functions take and return QVariant, so the calls have to name QVariant for
        // arguments and results, or no matching method is found. Index 1 is the second row, the
        // profile added second.
        QVariant text;
        QMetaObject::invokeMethod(view.get(), "title", Q_RETURN_ARG(QVariant, text), Q_ARG(QVariant, 1));
        QCOMPARE(text.toString(), QStringLiteral("Büro"));
        QMetaObject::invokeMethod(view.get(), "rowID", Q_RETURN_ARG(QVariant, text), Q_ARG(QVariant, 1));
        QCOMPARE(text.toString(), Text::uuidString(kOffice));

        // Here text still holds the row ID of kOffice from the call above. The plain compare that
        // follows expects the selection to show as soon as the call returns.
        QMetaObject::invokeMethod(view.get(), "select", Q_ARG(QVariant, text));
        QCOMPARE(view->property("shown").toString(), Text::uuidString(kOffice));

        // Sign-out reports its failure through the model and not to the caller, so the message is
        // polled for. Only after it has appeared does the profile count prove that the failed
        // clean-up kept both profiles.
        QMetaObject::invokeMethod(view.get(), "signOut", Q_ARG(QVariant, text));
        QTRY_COMPARE(view->property("error").toString(), AppModel::signOutFailedMessage());
        QCOMPARE(model.profiles().size(), 2);
        QMetaObject::invokeMethod(view.get(), "clear");
        QCOMPARE(view->property("error").toString(), QString());
        QCOMPARE(warnings.messages(), QStringList());
    }

    void theBackupPageWritesAndRestoresTheFilesItChose()
    {
        QtMessageRecorder warnings;
        auto clock = std::make_shared<ManualClock>(Instant(1'769'000'000));
        auto profiles = std::make_shared<FakeProfileRepository>();
        awaitTask(profiles->addProfile(profile(kHome, QStringLiteral("Heim"))));
        SettingsModel settings(std::make_shared<FakeSettingsRepository>(), clock, 0.4);
        BackupService backup(&settings, profiles, std::make_shared<FakeOrganizationRepository>(),
            std::make_shared<FakeProgressRepository>(), clock);
        const QTemporaryDir folder;
        // A file URL in text form. The last restore below passes a plain path instead, so both
        // spellings go through the page.
        const QString file = QUrl::fromLocalFile(folder.filePath(QStringLiteral("Ondivo+-Backup.json"))).toString();

        QQmlEngine engine;
        const std::unique_ptr<QObject> view = create(engine,
            "import QtQuick\n"
            "import Ondivo.App\n"
            "import Ondivo.Organization\n"
            "Item {\n"
            "    required property BackupService backup\n"
            "    property OrganizationModel organization: null\n"
            "    readonly property bool busy: backup.isBusy\n"
            "    readonly property string report: backup.report\n"
            "    readonly property string error: backup.errorMessage\n"
            "    function exportTo(file) { backup.exportTo(file) }\n"
            "    function restoreFrom(file) { backup.restoreFrom(file, organization) }\n"
            "    function clear() { backup.clearError() }\n"
            "}\n",
            { { QStringLiteral("backup"), QVariant::fromValue<QObject *>(&backup) } });
        QVERIFY(view);

        // The export gives no result to QML; its end shows only in the busy property. Looking for
        // the file before that turns false could be too early.
        QMetaObject::invokeMethod(view.get(), "exportTo", Q_ARG(QVariant, file));
        QTRY_VERIFY(!view->property("busy").toBool());
        QVERIFY(QFile::exists(QUrl(file).toLocalFile()));
        QCOMPARE(view->property("error").toString(), QString());

        // The organization property stays null, so the restore runs without an organization model.
        // The export came from the same repository, so kHome is found again and named in the
        // report.
        QMetaObject::invokeMethod(view.get(), "restoreFrom", Q_ARG(QVariant, file));
        QTRY_COMPARE(view->property("report").toString(), QStringLiteral("Wiederhergestellt für: Heim."));

        // The failed read has to do two things: set the error and empty the report left by the
        // successful restore.
        QMetaObject::invokeMethod(
            view.get(), "restoreFrom", Q_ARG(QVariant, folder.filePath(QStringLiteral("fehlt.json"))));
        QTRY_COMPARE(view->property("error").toString(), QStringLiteral("Das Backup konnte nicht gelesen werden."));
        QCOMPARE(view->property("report").toString(), QString());
        QMetaObject::invokeMethod(view.get(), "clear");
        QCOMPARE(view->property("error").toString(), QString());
        QCOMPARE(warnings.messages(), QStringList());
    }
};

// The class with Q_OBJECT is defined in this source file and not in a header, so the moc output
// has to be included below for its meta-object code to be linked.
QTEST_MAIN(AppQmlTest)
#include "AppQmlTest.moc"
