/*
 * Loads a small QML screen around a SearchModel and uses it as a user would: type a query, choose
 * films, search, remember the query, and dismiss a warning. The calls go through functions of the
 * QML root, and the outcome is read back from its properties, so bindings, enum values and role
 * names are tested together with the model. The stores are fakes filled directly beforehand, and
 * the guide store is made to fail between two searches. Messages logged by Qt are recorded
 * throughout and must be none at the end.
 */
#include "UI/Search/SearchModel.h"
#include "tests/support/FakeCatalogRepository.h"
#include "tests/support/FakeEPGRepository.h"
#include "tests/support/FakeError.h"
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

const QUuid kProfileID = QUuid::fromString(QStringLiteral("{2e7d9c41-58a3-4b6f-9d02-c1e8f7a6b5d4}"));

}

class SearchQmlTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void theSearchScreenSearchesShowsRowsAndAPartialFailure()
    {
        auto clock = std::make_shared<ManualClock>(Instant(1'700'000'000));
        auto catalog = std::make_shared<FakeCatalogRepository>();
        auto vod = std::make_shared<FakeVODRepository>(clock);
        auto epg = std::make_shared<FakeEPGRepository>();
        awaitTask(catalog->importChannels(kProfileID,
            FakeStreams::of(QList<Channel> { channel(
                QStringLiteral("c1"), QStringLiteral("News"), 1, std::nullopt, QStringLiteral("Zürich TV")) })));
        // "Bern" does not match the query, so exactly one film row is expected.
        awaitTask(vod->importItems(kProfileID, VODKind::movie,
            FakeStreams::of(QList<VODItem> {
                vodItem(VODKind::movie, 1, QStringLiteral("Drama"), std::nullopt, QStringLiteral("Zürich Nacht")),
                vodItem(VODKind::movie, 2, QStringLiteral("Krimi"), std::nullopt, QStringLiteral("Bern")),
            })));
        Profile profile;
        profile.id = kProfileID;
        // Built with no guide offset, nothing locked and no store for recent queries. It is
        // declared before the engine and the screen, so it outlives the bindings that read it.
        SearchModel model(
            profile, catalog, vod, epg, clock, [] { return 0.0; },
            [](GroupArea, const std::optional<QString> &) { return false; }, std::nullopt);

        // Set up before the engine, so warnings from loading the screen are recorded as well as
        // those from later binding updates.
        QtMessageRecorder warnings;
        QQmlEngine engine;
        QQmlComponent component(&engine);
        // Inside the Repeater the name model means the Repeater's own property, hence root.model.
        // The delegate's required properties are filled from the roles of the same name, so a
        // renamed role breaks the screen. The movies list is assigned anew by concat() because
        // changing an array in place would not notify. It only ever grows, so a row created twice
        // would show up twice.
        component.setData("import QtQuick\n"
                          "import Ondivo.Search\n"
                          "import Ondivo.Shared\n"
                          "Item {\n"
                          "    id: root\n"
                          "    required property SearchModel model\n"
                          "    property bool done: model.state === SearchModel.State.done\n"
                          "    property bool moviesOnly: model.scope === SearchScope.Movies\n"
                          "    property bool tooShort: model.isQueryTooShort\n"
                          "    property string error: model.errorMessage\n"
                          "    property var recent: model.recentQueries\n"
                          "    property var movies: []\n"
                          "    Repeater {\n"
                          "        model: root.model.movies\n"
                          "        onItemAdded: (index, item) => root.movies = root.movies.concat(\n"
                          "            [item.rowID + ' ' + item.title + ' ' + item.group])\n"
                          "        delegate: Item {\n"
                          "            required property string rowID\n"
                          "            required property string title\n"
                          "            required property string group\n"
                          "        }\n"
                          "    }\n"
                          "    function type(text) { model.query = text }\n"
                          "    function showMovies() { model.scope = SearchScope.Movies }\n"
                          "    function search() { model.startSearch() }\n"
                          "    function submit() { model.rememberQuery() }\n"
                          "    function dismiss() { model.clearError() }\n"
                          "}\n",
            QUrl());
        // The model property is required, so it has to be given at creation; setting it afterwards
        // would be too late.
        std::unique_ptr<QObject> screen(component.createWithInitialProperties(
            { { QStringLiteral("model"), QVariant::fromValue<QObject *>(&model) } }));
        QVERIFY2(screen, qPrintable(component.errorString()));
        // No query has been typed yet, and an empty one counts as too short.
        QVERIFY(screen->property("tooShort").toBool());

        // An untyped QML function takes its argument as QVariant, so the text has to be passed as
        // one for the call to find it.
        QMetaObject::invokeMethod(screen.get(), "type", Q_ARG(QVariant, QStringLiteral(" Zürich ")));
        QMetaObject::invokeMethod(screen.get(), "showMovies");
        QVERIFY(!screen->property("tooShort").toBool());
        QVERIFY(screen->property("moviesOnly").toBool());
        QMetaObject::invokeMethod(screen.get(), "search");
        // startSearch() does not wait for the answer, so the event loop has to run until the state
        // reaches done.
        QTRY_VERIFY(screen->property("done").toBool());
        // The row id joins the kind and the number of the film, here "movie-1".
        QCOMPARE(
            screen->property("movies").toStringList(), QStringList { QStringLiteral("movie-1 Zürich Nacht Drama") });
        QMetaObject::invokeMethod(screen.get(), "submit");
        // The query was typed with blanks around it and is remembered without them. It is listed
        // although the model has no store for it.
        QCOMPARE(screen->property("recent").toStringList(), QStringList { QStringLiteral("Zürich") });

        // A guide store that fails leaves the other areas shown and tells why something may lack.
        epg->failWith(FakeError::make());
        QMetaObject::invokeMethod(screen.get(), "search");
        // The first search had already made done true, so waiting for that could end too early;
        // the message is what the second search brings.
        QTRY_COMPARE(screen->property("error").toString(), SearchModel::partialFailureMessage());
        // Still a single entry, although the list only grows: the second search found the same
        // film and did not create its row again.
        QCOMPARE(
            screen->property("movies").toStringList(), QStringList { QStringLiteral("movie-1 Zürich Nacht Drama") });
        // Clears the message without another search.
        QMetaObject::invokeMethod(screen.get(), "dismiss");
        QCOMPARE(screen->property("error").toString(), QString());
        // Checked last, so that it covers loading, both searches and the dismissal.
        QCOMPARE(warnings.messages(), QStringList());
    }
};

QTEST_MAIN(SearchQmlTest)
#include "SearchQmlTest.moc"
