/*
 * Drives the channel-number page by keyboard and mouse and compares what it shows with what the
 * catalog stores. For each test and data row init() fills the catalog, loads the live and
 * organization models from it and hands both to the view; cleanup() takes everything down again.
 * Input goes through the scene, results come back through the model found in the view, and
 * numberOf() reads the store itself. Changes arrive asynchronously, so the tests poll with
 * waitFor() before they compare.
 */
#include "UI/ChannelNumbers/ChannelNumbersModel.h"
#include "UI/Guide/EPGModel.h"
#include "UI/Live/LiveTVViewModel.h"
#include "UI/Organization/OrganizationModel.h"
#include "tests/support/FakeCatalogRepository.h"
#include "tests/support/FakeCredentialStore.h"
#include "tests/support/FakeEPGProvider.h"
#include "tests/support/FakeEPGRepository.h"
#include "tests/support/FakeError.h"
#include "tests/support/FakeLiveChannelProvider.h"
#include "tests/support/FakeOrganizationRepository.h"
#include "tests/support/FakePlaybackEngine.h"
#include "tests/support/FakeProfileRepository.h"
#include "tests/support/FakeStreams.h"
#include "tests/support/ManualClock.h"
#include "tests/support/QtMessageRecorder.h"
#include "tests/support/RecordBuilders.h"
#include "tests/support/TaskWaiting.h"
#include "tests/support/screens/ScreenScene.h"

#include <QQuickItem>
#include <QtTest>

#include <memory>

using namespace RecordBuilders;

namespace {

// Ties the fixture together: the channels, the credentials and the profile of the models all use
// this id.
const QUuid kProfileID = QUuid::fromString(QStringLiteral("{2f6d8b1c-93a4-4e7f-b215-6c0d9e8a7b31}"));

Profile profile()
{
    return Profile { kProfileID, QStringLiteral("Zuhause"), ProfileKind::xtream, std::nullopt };
}

// This and noAccount finish without a value, so the live model gets neither a time zone nor
// account details and no server is asked.
QCoro::Task<std::optional<QTimeZone>> noZone(XtreamCredentials)
{
    co_return std::nullopt;
}

QCoro::Task<std::optional<XtreamAccountInfo>> noAccount(XtreamCredentials)
{
    co_return std::nullopt;
}

} // namespace

// The channel-number page over the real live and organization models and a catalog in memory:
// News 1-2, Sport 3-4 and Kinder 5, plus 42 channels named "Kanal" in the group Mehr.
class ChannelNumbersViewTest : public QObject
{
    Q_OBJECT

private:
    // One clock for the fakes and models that take one, so they agree on the time.
    std::shared_ptr<ManualClock> m_clock;
    std::shared_ptr<FakeCatalogRepository> m_catalog;
    std::shared_ptr<FakePlaybackEngine> m_engine;
    std::shared_ptr<PlaybackController> m_controller;
    std::unique_ptr<EPGModel> m_epg;
    std::unique_ptr<LiveTVViewModel> m_live;
    std::unique_ptr<OrganizationModel> m_organization;
    std::unique_ptr<ScreenScene> m_scene;

    // Valid only between init() and cleanup(), as the helpers below are too.
    ScreenScene &scene() { return *m_scene; }
    QQuickItem *item(const QString &name) { return scene().find(name); }
    bool shown(const QString &name)
    {
        QQuickItem *found = item(name);
        return found && found->isVisible();
    }
    // Sheets are popups, not items.
    bool open(const QString &name)
    {
        // An object that does not exist yet counts as closed, so this can be polled before the
        // popup is there.
        QObject *found = scene().findObject(name);
        return found && found->property("visible").toBool();
    }
    // The tests do not build this model; they take the one in the object tree of the loaded view.
    ChannelNumbersModel *model() { return scene().root()->findChild<ChannelNumbersModel *>(); }

    // Asks the store and not the model, so a number that is merely displayed does not pass for a
    // saved one. A channel without a number reads as 0.
    qint64 numberOf(const QString &id)
    {
        return awaitTask(m_catalog->channel(id, kProfileID)).value().number.value_or(0);
    }

    // The rows as "number name", in order.
    QStringList rows()
    {
        // The number is the first extra value of a row; a row without one would read as 0.
        QStringList shown;
        for (const RowList::Row &row : model()->results()->rows())
            shown.append(QString::number(row.extra.value(0).toLongLong()) + QLatin1Char(' ') + row.title);
        return shown;
    }

    void search(const QString &query)
    {
        item(QStringLiteral("searchField"))->forceActiveFocus(Qt::MouseFocusReason);
        // With the old query selected, typing replaces it. Otherwise "sport" after "kanal" would
        // search for "kanalsport".
        QMetaObject::invokeMethod(item(QStringLiteral("searchField")), "selectAll");
        scene().type(query);
    }

    // Opens the dialog on the first row by keyboard and saves the text.
    void saveOnFirstRow(const QString &text)
    {
        // Needs at least one result, and the focus where Down leads to the first row, as it is
        // after search().
        scene().press(Qt::Key_Down);
        scene().press(Qt::Key_Return);
        QVERIFY(ScreenScene::waitFor([&] { return open(QStringLiteral("numberDialog")); }));
        // The field has the focus as soon as the dialog opens, so the keys below reach it without
        // a click.
        QCOMPARE(scene().focusName(), QStringLiteral("numberField"));
        QMetaObject::invokeMethod(item(QStringLiteral("numberField")), "selectAll");
        // Typing nothing would leave the old number standing, so the selected text is deleted
        // instead.
        if (text.isEmpty())
            scene().press(Qt::Key_Backspace);
        else
            scene().type(text);
        // The dialog closes on refused text as well, so its closing does not tell whether anything
        // was saved; the callers check the number.
        scene().press(Qt::Key_Return);
        QVERIFY(ScreenScene::waitFor([&] { return !open(QStringLiteral("numberDialog")); }));
    }

private Q_SLOTS:
    void init()
    {
        m_clock = std::make_shared<ManualClock>(at(20));
        m_catalog = std::make_shared<FakeCatalogRepository>(m_clock);
        QList<Channel> channels { channel(QStringLiteral("n1"), QStringLiteral("News"), 1, {}, QStringLiteral("Erste")),
            channel(QStringLiteral("n2"), QStringLiteral("News"), 2, {}, QStringLiteral("Zweite")),
            channel(QStringLiteral("s1"), QStringLiteral("Sport"), 3, {}, QStringLiteral("Sport Eins")),
            channel(QStringLiteral("s2"), QStringLiteral("Sport"), 4, {}, QStringLiteral("Sport Zwei")),
            channel(QStringLiteral("k1"), QStringLiteral("Kinder"), 5, {}, QStringLiteral("Kinderkanal")) };
        // These get the numbers 6 to 47. With 42 of them, a search for their common name finds
        // more than the forty rows the page may show.
        for (int index = 1; index <= 42; ++index)
            channels.append(channel(QStringLiteral("m%1").arg(index), QStringLiteral("Mehr"), 5 + index, {},
                QStringLiteral("Kanal %1").arg(index)));
        // The channels and the credentials have to be stored before the live model loads further
        // down.
        awaitTask(m_catalog->importChannels(kProfileID, FakeStreams::of(channels)));
        auto credentials = std::make_shared<FakeCredentialStore>();
        credentials->saveCredentials(portal(), kProfileID);
        auto guideProvider = std::make_shared<FakeEPGProvider>();
        // The playlist factory stays empty here and in the live model; the profile is of the
        // xtream kind.
        m_epg = std::make_unique<EPGModel>(
            profile(), std::make_shared<FakeEPGRepository>(m_clock), m_catalog, credentials,
            [guideProvider](const XtreamCredentials &) { return guideProvider; }, EPGModel::PlaylistProviderFactory(),
            m_clock, EPGModel::kStaleAfter, [] { return 0.0; });
        m_engine = std::make_shared<FakePlaybackEngine>(m_clock);
        m_controller = std::make_shared<PlaybackController>(
            m_engine, ReconnectPolicy { 2, 6, 12, std::nullopt, 30 }, m_clock, 0.4);
        auto provider = std::make_shared<FakeLiveChannelProvider>();
        // The guide model is passed as a plain pointer and stays owned by the test, so it has to
        // outlive the live model.
        m_live = std::make_unique<LiveTVViewModel>(
            profile(), m_catalog, std::make_shared<FakeProfileRepository>(), credentials,
            [provider](const XtreamCredentials &) { return provider; }, m_controller, m_engine, m_epg.get(),
            [] { return false; }, [] { return false; }, m_clock, LiveTVViewModel::PlaylistSourceFactory(), noZone,
            noAccount);
        awaitTask(m_live->load());
        // News, Sport, Kinder and Mehr.
        QCOMPARE(m_live->groups().size(), 4);
        auto preferences = std::make_shared<FakeOrganizationRepository>();
        m_organization = std::make_unique<OrganizationModel>(profile(), preferences, m_catalog);
        awaitTask(m_organization->reload());

        m_scene = std::make_unique<ScreenScene>();
        // The view receives plain pointers to the two models, which remain owned by the test.
        QVERIFY(scene().load(QStringLiteral("Ondivo.ChannelNumbers"), QStringLiteral("ChannelNumbersView"),
            { { QStringLiteral("live"), QVariant::fromValue<QObject *>(m_live.get()) },
                { QStringLiteral("organization"), QVariant::fromValue<QObject *>(m_organization.get()) } }));
        QVERIFY2(scene().errors().isEmpty(), qPrintable(scene().errors()));
    }

    void cleanup()
    {
        // Users go before what they use: first the view with its pointers to both models, then the
        // live model, and the guide model only after it. The clock stays until the next init()
        // replaces it.
        m_scene.reset();
        m_organization.reset();
        m_live.reset();
        m_controller.reset();
        m_engine.reset();
        m_epg.reset();
        m_catalog.reset();
    }

    void theSearchShowsAtMostFortyRowsAndNothingForABlankQuery()
    {
        QtMessageRecorder warnings;
        QCOMPARE(model()->results()->count(), 0);
        // Until there is a message, the footer explains the swap; the renumbering test sees the
        // same place change.
        QCOMPARE(item(QStringLiteral("resultsSection"))->property("footer").toString(),
            QStringLiteral("Ist eine Nummer vergeben, tauschen beide Sender ihre Nummern."));

        search(QStringLiteral("kanal"));
        // The 42 channels named "Kanal" match at the least, so exactly 40 shows the limit at work.
        QVERIFY(ScreenScene::waitFor([&] { return model()->results()->count() == 40; }));
        search(QStringLiteral("sport"));
        QVERIFY(ScreenScene::waitFor([&] { return model()->results()->count() == 2; }));
        QCOMPARE(rows(), QStringList({ QStringLiteral("3 Sport Eins"), QStringLiteral("4 Sport Zwei") }));
        // Starts from two rows, so the list really has to empty. The blanks must not count as a
        // match for the blank in "Sport Eins".
        search(QStringLiteral("   "));
        QVERIFY(ScreenScene::waitFor([&] { return model()->results()->count() == 0; }));
        QCOMPARE(warnings.messages(), QStringList());
    }

    void aTypedNumberIsSavedOnlyWhenItIsAWholeNumberOfAtLeastOne_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<qint64>("number");

        // The channel starts with 3, so an expected 3 means that the text was refused and 9 that
        // it was saved.
        QTest::newRow("empty") << QString() << qint64(3);
        QTest::newRow("zero") << QStringLiteral("0") << qint64(3);
        QTest::newRow("negative") << QStringLiteral("-2") << qint64(3);
        QTest::newRow("letters") << QStringLiteral("zwei") << qint64(3);
        // Blanks are not trimmed away; with one on either side the number is refused.
        QTest::newRow("blank before") << QStringLiteral(" 9") << qint64(3);
        QTest::newRow("blank after") << QStringLiteral("9 ") << qint64(3);
        // The largest qint64 is 9223372036854775807, with 19 digits; this text has 20.
        QTest::newRow("beyond 64 bits") << QStringLiteral("99999999999999999999") << qint64(3);
        // 9 is taken at the start by "Kanal 4" (5 + 4), so saving it here goes through a swap as
        // well.
        QTest::newRow("plus sign") << QStringLiteral("+9") << qint64(9);
        QTest::newRow("leading zeros") << QStringLiteral("009") << qint64(9);
    }

    void aTypedNumberIsSavedOnlyWhenItIsAWholeNumberOfAtLeastOne()
    {
        QFETCH(QString, text);
        QFETCH(qint64, number);
        // The full name leaves one row, so the first row is certain to be the channel s1.
        search(QStringLiteral("Sport Eins"));
        QVERIFY(ScreenScene::waitFor([&] { return model()->results()->count() == 1; }));
        saveOnFirstRow(text);
        QVERIFY(ScreenScene::waitFor([&] { return numberOf(QStringLiteral("s1")) == number; }));
        // The store alone is not enough: the row on the page has to show the same number.
        QVERIFY(ScreenScene::waitFor(
            [&] { return rows() == QStringList({ QString::number(number) + QStringLiteral(" Sport Eins") }); }));
    }

    void theNumberOfAnotherChannelIsSwappedAndCancelSavesNothing()
    {
        search(QStringLiteral("sport"));
        QVERIFY(ScreenScene::waitFor([&] { return model()->results()->count() == 2; }));
        // The dialog opens with the channel's number; cancelling keeps it. Rows stay in the
        // store's order.
        scene().press(Qt::Key_Down);
        scene().press(Qt::Key_Return);
        QVERIFY(ScreenScene::waitFor([&] { return open(QStringLiteral("numberDialog")); }));
        QCOMPARE(item(QStringLiteral("numberField"))->property("text").toString(), QStringLiteral("3"));
        scene().click(item(QStringLiteral("cancelNumberButton")));
        QVERIFY(ScreenScene::waitFor([&] { return !open(QStringLiteral("numberDialog")); }));
        QCOMPARE(numberOf(QStringLiteral("s1")), 3);

        // 4 belongs to "Sport Zwei", so saving it for "Sport Eins" gives that channel the 3 in
        // return.
        saveOnFirstRow(QStringLiteral("4"));
        QVERIFY(ScreenScene::waitFor([&] {
            return rows() == QStringList({ QStringLiteral("4 Sport Eins"), QStringLiteral("3 Sport Zwei") });
        }));
        // The rows come from the model; this confirms that the other half of the swap reached the
        // store too.
        QCOMPARE(numberOf(QStringLiteral("s2")), 3);
    }

    void renumberingAsksFirstAndSaysWhetherItWorked()
    {
        // Kinder hidden: it follows the visible groups.
        awaitTask(m_organization->setGroupHidden(true, QStringLiteral("Kinder"), GroupArea::live));
        search(QStringLiteral("kinder"));
        QVERIFY(ScreenScene::waitFor([&] { return rows() == QStringList({ QStringLiteral("5 Kinderkanal") }); }));

        scene().click(item(QStringLiteral("renumberRow")));
        QVERIFY(ScreenScene::waitFor([&] { return open(QStringLiteral("renumberConfirmation")); }));
        // Return straight after opening takes the way out: the question closes, nothing is
        // renumbered and no message appears.
        scene().press(Qt::Key_Return);
        QVERIFY(ScreenScene::waitFor([&] { return !open(QStringLiteral("renumberConfirmation")); }));
        QCOMPARE(model()->message(), QString());

        scene().click(item(QStringLiteral("renumberRow")));
        QVERIFY(ScreenScene::waitFor([&] { return open(QStringLiteral("renumberConfirmation")); }));
        // The first action of the confirmation is the one that renumbers.
        scene().click(item(QStringLiteral("action0")));
        QVERIFY(ScreenScene::waitFor([&] {
            return item(QStringLiteral("resultsSection"))->property("footer").toString()
                == QStringLiteral("Neu nummeriert.");
        }));
        // The visible groups are counted first: News 1 to 2, Sport 3 to 4, Mehr 5 to 46 with its
        // 42 channels. Hidden Kinder comes last and gets 47.
        QVERIFY(ScreenScene::waitFor([&] { return rows() == QStringList({ QStringLiteral("47 Kinderkanal") }); }));
        // The first channel of Mehr had 6 and moves up into the place that Kinder left.
        QCOMPARE(numberOf(QStringLiteral("m1")), 5);

        // A store that fails leaves the numbers and says so.
        m_catalog->failWith(std::make_exception_ptr(FakeError(QStringLiteral("Speicher defekt"))));
        scene().click(item(QStringLiteral("renumberRow")));
        QVERIFY(ScreenScene::waitFor([&] { return open(QStringLiteral("renumberConfirmation")); }));
        scene().click(item(QStringLiteral("action0")));
        // The failure replaces the success message of the run before in the same footer, so
        // waiting for the new text is needed.
        QVERIFY(ScreenScene::waitFor([&] {
            return item(QStringLiteral("resultsSection"))->property("footer").toString()
                == ChannelNumbersModel::renumberFailedMessage();
        }));
        // The message carries its kind as well as its text, so the page can tell a failure from a
        // success.
        QVERIFY(model()->messageIsFailure());
        // numberOf() reads from the same catalog, so the failure is lifted before the number is
        // checked.
        m_catalog->failWith(nullptr);
        QCOMPARE(numberOf(QStringLiteral("k1")), 47);
    }
};

QTEST_MAIN(ChannelNumbersViewTest)
#include "ChannelNumbersViewTest.moc"
