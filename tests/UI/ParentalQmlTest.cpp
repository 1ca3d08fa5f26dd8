/*
 * Drives a ParentalControl from a small inline QML component, so that its properties, its enum
 * values and its callable methods are checked as a QML page uses them. C++ calls the component's
 * functions, then reads the answer from the component's bound properties or from the C++ object
 * itself. The test is one sequence on one object: lock a group, ask for the PIN, fail, clear the
 * error, unlock. Later steps rely on the state left by earlier ones, so their order matters.
 */
#include "UI/Parental/ParentalControl.h"
#include "tests/support/FakePINStore.h"
#include "tests/support/FakeSettingsRepository.h"
#include "tests/support/ManualClock.h"
#include "tests/support/QtMessageRecorder.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QtTest>

#include <memory>

class ParentalQmlTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void theLockPagesLockGroupsAndUnlockWithThePIN()
    {
        // Set up before the engine, so that messages from loading the QML also count in the
        // empty-list check at the end.
        QtMessageRecorder warnings;
        auto clock = std::make_shared<ManualClock>();
        auto pins = std::make_shared<FakePINStore>();
        pins->setPIN(QStringLiteral("1234"));
        SettingsModel settings(std::make_shared<FakeSettingsRepository>(), clock, 0.4);
        // Gets a plain pointer to the settings, which therefore have to outlive it. The engine and
        // the view come later and are destroyed first, while the object they bind to still exists.
        ParentalControl parental(QUuid::createUuid(), &settings, pins, clock);

        QQmlEngine engine;
        QQmlComponent component(&engine);
        // The readonly properties are bindings: they show a new value only if the C++ property
        // announces its change. The functions have untyped parameters, so C++ sees them as taking
        // and returning QVariant.
        component.setData("import QtQuick\n"
                          "import Ondivo.Parental\n"
                          "import Ondivo.Shared\n"
                          "Item {\n"
                          "    required property ParentalControl parental\n"
                          "    readonly property bool hasPIN: parental.hasPIN\n"
                          "    readonly property bool prompting: parental.isPromptingPIN\n"
                          "    readonly property var lockedGroups: parental.lockedGroups\n"
                          "    readonly property string error: parental.errorMessage\n"
                          "    function lock(name) { parental.setLocked(true, GroupArea.Live, name) }\n"
                          "    function listed(name) { return parental.isGroupInLockList(GroupArea.Live, name) }\n"
                          "    function locked(name) { return parental.isLocked(GroupArea.Live, name) }\n"
                          "    function ask() { parental.requestUnlock() }\n"
                          "    function unlock(pin) { return parental.unlock(pin) }\n"
                          "    function clear() { parental.clearError() }\n"
                          "}\n",
            QUrl());
        // A required property must get its value during creation; setting it afterwards would be
        // too late and creation would fail.
        const std::unique_ptr<QObject> view(component.createWithInitialProperties(
            { { QStringLiteral("parental"), QVariant::fromValue<QObject *>(&parental) } }));
        QVERIFY2(view, qPrintable(component.errorString()));
        QVERIFY(view->property("hasPIN").toBool());

        const QVariant sport = QStringLiteral("Sport");
        QMetaObject::invokeMethod(view.get(), "lock", Q_ARG(QVariant, sport));
        // Compared with the model's own list, so the test does not depend on how an entry is
        // written.
        QCOMPARE(view->property("lockedGroups").toStringList(), parental.lockedGroups());
        QVERIFY(parental.isGroupInLockList(GroupArea::live, QStringLiteral("Sport")));
        QVariant answer;
        QMetaObject::invokeMethod(view.get(), "listed", Q_RETURN_ARG(QVariant, answer), Q_ARG(QVariant, sport));
        QVERIFY(answer.toBool());
        QMetaObject::invokeMethod(view.get(), "locked", Q_RETURN_ARG(QVariant, answer), Q_ARG(QVariant, sport));
        QVERIFY(answer.toBool());

        QMetaObject::invokeMethod(view.get(), "ask");
        QVERIFY(view->property("prompting").toBool());
        // The answer still holds true from the call before, so the false expected next can come
        // from this unlock alone.
        QMetaObject::invokeMethod(
            view.get(), "unlock", Q_RETURN_ARG(QVariant, answer), Q_ARG(QVariant, QStringLiteral("0000")));
        QVERIFY(!answer.toBool());
        QCOMPARE(view->property("error").toString(), ParentalControl::wrongPINMessage());
        QMetaObject::invokeMethod(view.get(), "clear");
        QCOMPARE(view->property("error").toString(), QString());

        QMetaObject::invokeMethod(
            view.get(), "unlock", Q_RETURN_ARG(QVariant, answer), Q_ARG(QVariant, QStringLiteral("1234")));
        QVERIFY(answer.toBool());
        QVERIFY(!view->property("prompting").toBool());
        // Nothing took the group off the lock list in between: the unlock alone turns this answer
        // from true to false.
        QMetaObject::invokeMethod(view.get(), "locked", Q_RETURN_ARG(QVariant, answer), Q_ARG(QVariant, sport));
        QVERIFY(!answer.toBool());
        QCOMPARE(warnings.messages(), QStringList());
    }
};

QTEST_MAIN(ParentalQmlTest)
#include "ParentalQmlTest.moc"
