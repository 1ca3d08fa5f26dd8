/*
 * Drives the QML home page as a user would, by clicks, key presses and a text drop, and checks
 * both the visible items and the HomePageModel behind them. Each test builds a HomeSessionFixture
 * before its ScreenScene, so the scene is destroyed first and the page does not outlive the
 * session it was given. Items are reached by object name, the model through the page's "content"
 * property. Rows, slides and guide titles can arrive after the load, so checks that wait for them
 * use the retrying QTRY macros and plain checks follow.
 */
#include "UI/Home/HomePageModel.h"
#include "UI/Parental/ParentalControl.h"
#include "UI/Shared/DragReorder.h"
#include "tests/support/QtMessageRecorder.h"
#include "tests/support/screens/ScreenScene.h"
#include "tests/support/shell/HomeSessionFixture.h"

#include <QSignalSpy>
#include <QtTest>

namespace {

// The item of that name inside `within`, for names that several rows share.
QQuickItem *findIn(QQuickItem *within, const QString &name)
{
    // A null start gives null, so the result of a failed find can be passed in directly.
    if (!within)
        return nullptr;
    // Walks the visual tree depth first, which also reaches items that a Repeater placed. A
    // child's own name is compared before its descendants' names, and the first match ends the
    // search. The name of `within` itself is not compared.
    for (QQuickItem *child : within->childItems()) {
        if (child->objectName() == name)
            return child;
        if (QQuickItem *found = findIn(child, name))
            return found;
    }
    return nullptr;
}

// Keeps the order and any duplicates, so comparing the result checks the sequence as well as the
// members.
QStringList ids(const QList<Channel> &channels)
{
    QStringList ids;
    for (const Channel &channel : channels)
        ids.append(channel.id);
    return ids;
}

QStringList rowNames(HomePageModel *content)
{
    QStringList names;
    for (const RowList::Row &row : content->rows()->rows())
        names.append(row.id);
    return names;
}

// Maps to scene coordinates so that items under different parents can be compared. The rectangle
// is a snapshot: after a scroll or a new layout it has to be taken again.
QRectF sceneRect(const QQuickItem *item)
{
    return item->mapRectToScene(QRectF(0, 0, item->width(), item->height()));
}

// Gives null when the page has no such property or it holds another type.
HomePageModel *contentOf(QQuickItem *page)
{
    return page->property("content").value<HomePageModel *>();
}

}

class HomeViewTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void theStartPageLaysOutEveryRowInTheUsersOrder()
    {
        HomeSessionFixture fixture(true);
        // Recording starts before the page loads, so warnings from its creation count in the last
        // check too.
        QtMessageRecorder warnings;
        ScreenScene scene;
        QQuickItem *page
            = scene.load(QStringLiteral("Ondivo.Home"), QStringLiteral("HomeView"), fixture.pageProperties(false));
        QVERIFY2(page, qPrintable(scene.errors()));
        HomePageModel *content = contentOf(page);

        // The rows fill in after the load, hence the retry. The parentheses around the list keep
        // its commas from splitting the macro's arguments.
        QTRY_COMPARE(rowNames(content),
            (QStringList { "hero", "continueWatching", "onAir", "lastChannel", "favorites",
                "folder:3b0b6a4e-5c1d-4f5e-9a7b-2c8d9e0f1a2b", "folder:7c1e2d3f-4a5b-4c6d-8e9f-0a1b2c3d4e5f",
                "categories", "movies", "series" }));
        // The header gives way to the hero; it shows again below, once the hero row is switched
        // off.
        QVERIFY(!scene.find(QStringLiteral("header"))->isVisible());
        QVERIFY(!scene.find(QStringLiteral("emptyState"))->isVisible());
        QVERIFY(scene.find(QStringLiteral("row:hero"))->isVisible());
        // The guide task fills "Jetzt im TV" with what runs now.
        QTRY_COMPARE(findIn(scene.find(QStringLiteral("now:srf-info")), QStringLiteral("nowRowTitle"))
                         ->property("text")
                         .toString(),
            QStringLiteral("Tagesschau"));
        QCOMPARE(content->onAir()->count(), 4);

        // A name from the source shows as written beside the accent stop, never as markup.
        fixture.session->organization()->renameChannel(
            QStringLiteral("srf-info"), QStringLiteral("<b>Info</b> & mehr"));
        // The title carries the accent stop in a font tag after the name. Cutting at the first
        // "<font" leaves the name alone, with its own brackets and ampersand expected as entities.
        QTRY_COMPARE(findIn(scene.find(QStringLiteral("heroSlide3")), QStringLiteral("heroTitle"))
                         ->property("text")
                         .toString()
                         .section(QStringLiteral("<font"), 0, 0),
            QStringLiteral("&lt;b&gt;Info&lt;/b&gt; &amp; mehr"));

        // The user's order and hidden rows come from the settings at once.
        fixture.shell->settings->toggleHomeSection(QStringLiteral("hero"));
        // The target is 1, yet series becomes the first row: the hidden hero keeps its place in
        // the settings' order while it is absent from the rows.
        fixture.shell->settings->moveHomeSections({ 8 }, 1);
        QTRY_COMPARE(rowNames(content).first(), QStringLiteral("series"));
        QVERIFY(!rowNames(content).contains(QStringLiteral("hero")));
        QVERIFY(scene.find(QStringLiteral("header"))->isVisible());
        // Compared last, so that warnings raised by the renaming and reordering count as well.
        QCOMPARE(warnings.messages(), QStringList());
    }

    // The column names are matched as strings by QFETCH and QTEST in the test below, so a renamed
    // column has to change in both functions.
    void aNewProfileSeesTheEmptyStatesAndTheEditButton_data()
    {
        QTest::addColumn<bool>("isLibrary");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("editTitle");
        QTest::addColumn<QString>("editorPage");

        QTest::newRow("start page") << false
                                    << "Hier erscheinen zuletzt gesehene Sender, Favoriten und angefangene Filme."
                                    << "«Jetzt» anpassen"
                                    << "home";
        QTest::newRow("library page") << true
                                      << "Markiere einen Sender als Favorit oder starte einen Film. Er erscheint dann "
                                         "hier."
                                      << "Listen bearbeiten"
                                      << "channels";
    }

    void aNewProfileSeesTheEmptyStatesAndTheEditButton()
    {
        QFETCH(bool, isLibrary);
        HomeSessionFixture fixture(false);
        ScreenScene scene;
        QQuickItem *page
            = scene.load(QStringLiteral("Ondivo.Home"), QStringLiteral("HomeView"), fixture.pageProperties(isLibrary));
        QVERIFY2(page, qPrintable(scene.errors()));
        // The signal belongs to the QML page and is unknown to QQuickItem, so the spy needs the
        // string form. It has to exist before the click to catch the emission.
        QSignalSpy requests(page, SIGNAL(editRequested(QString)));

        QTRY_VERIFY(scene.find(QStringLiteral("emptyState"))->isVisible());
        QTEST(scene.find(QStringLiteral("emptyMessage"))->property("text").toString(), "message");
        QVERIFY(scene.find(QStringLiteral("header"))->isVisible());
        QQuickItem *edit = scene.find(QStringLiteral("editButton"));
        QTEST(edit->property("text").toString(), "editTitle");
        scene.click(edit);
        // Checked before first() is called, which needs a non-empty list.
        QCOMPARE(requests.size(), 1);
        QTEST(requests.first().first().toString(), "editorPage");
    }

    // The model keeps two indexes: featuredIndex is the stored one, currentFeaturedIndex is that
    // index brought into the range of the slides that exist now.
    void theCarouselStepsAndClampsItsIndex()
    {
        HomeSessionFixture fixture(true);
        ScreenScene scene;
        QQuickItem *page
            = scene.load(QStringLiteral("Ondivo.Home"), QStringLiteral("HomeView"), fixture.pageProperties(false));
        QVERIFY2(page, qPrintable(scene.errors()));
        HomePageModel *content = contentOf(page);
        QTRY_COMPARE(content->heroSlides()->count(), 5);
        QQuickItem *next = scene.find(QStringLiteral("nextSlide"));
        QVERIFY(next->isVisible());
        QVERIFY(scene.find(QStringLiteral("heroDots"))->isVisible());

        scene.click(next);
        QCOMPARE(content->currentFeaturedIndex(), 1);
        // Visibility may follow the index some frames later, so both slides are checked with
        // retries.
        QTRY_VERIFY(scene.find(QStringLiteral("heroSlide1"))->isVisible());
        QTRY_VERIFY(!scene.find(QStringLiteral("heroSlide0"))->isVisible());
        // From the last of five slides the step wraps: 4 + 1 = 5, which is one past the end and
        // becomes 0.
        content->setFeaturedIndex(4);
        scene.click(next);
        QCOMPARE(content->featuredIndex(), 0);

        // Locking titles and two live groups leaves the last channel and one favourite.
        content->setFeaturedIndex(4);
        ParentalControl *parental = fixture.session->parental();
        QVERIFY(parental->setPIN(QStringLiteral("2468")));
        // The first pair spells out its type because the list's element type is deduced from it;
        // the bare braces after it have no type of their own. The group names are plain C strings
        // there, hence the conversion.
        for (const auto &[area, group] : { std::pair { GroupArea::movie, "Drama" }, { GroupArea::series, "Drama" },
                 { GroupArea::live, "Sport" }, { GroupArea::live, "Kinder" } })
            parental->setLocked(true, area, QString::fromUtf8(group));
        QTRY_COMPARE(content->heroSlides()->count(), 2);
        // The stored index stays at 4 although two slides are left, and the current one is clamped
        // to 1. Wrapping would give 4 % 2 = 0 instead, so the two rules can be told apart here.
        QCOMPARE(content->featuredIndex(), 4);
        QCOMPARE(content->currentFeaturedIndex(), 1);
        QTRY_COMPARE(scene.find(QStringLiteral("heroDot1"))->width(), 22.0);
        QVERIFY(scene.find(QStringLiteral("heroSlide1"))->isVisible());
        // The step starts from the clamped index: (1 + 1) % 2 = 0. Starting from the stored 4
        // would give 5 % 2 = 1 and stay on the same slide.
        scene.click(next);
        QCOMPARE(content->currentFeaturedIndex(), 0);

        // One slide: neither dots nor the button, and nothing to divide by.
        parental->setLocked(true, GroupArea::live, QStringLiteral("Filme"));
        QTRY_COMPARE(content->heroSlides()->count(), 1);
        QVERIFY(!next->isVisible());
        QVERIFY(!scene.find(QStringLiteral("heroDots"))->isVisible());
        // Called on the model directly, since the button is hidden now. With one slide the step
        // leads back to index 0.
        content->advanceFeatured(1);
        QCOMPARE(content->currentFeaturedIndex(), 0);
    }

    // The hero's framed logo keeps clear of the button to the next slide, and the programme that
    // follows stands in one column down "Jetzt im TV", so that every row's progress bar ends at
    // one x.
    void theHeroLogoAndTheNowRowsKeepTheirPlaces_data()
    {
        // One row per window size, named after its width, so a failure tells at which width the
        // layout breaks.
        QTest::addColumn<QSize>("size");
        QTest::newRow("1280") << QSize(1280, 720);
        QTest::newRow("1920") << QSize(1920, 1080);
        QTest::newRow("1024") << QSize(1024, 640);
    }

    void theHeroLogoAndTheNowRowsKeepTheirPlaces()
    {
        QFETCH(QSize, size);
        HomeSessionFixture fixture(true);
        ScreenScene scene(size);
        QQuickItem *page
            = scene.load(QStringLiteral("Ondivo.Home"), QStringLiteral("HomeView"), fixture.pageProperties(false));
        QVERIFY2(page, qPrintable(scene.errors()));
        HomePageModel *content = contentOf(page);
        QTRY_COMPARE(content->heroSlides()->count(), 5);
        // Slide 3 is the one for srf-info, the channel whose title the first test reads from
        // heroSlide3.
        content->setFeaturedIndex(3);
        QQuickItem *slide = scene.find(QStringLiteral("heroSlide3"));
        QTRY_VERIFY(slide->isVisible());
        // The measuring below is about a framed logo; a slide that fills its space with a picture
        // would make it meaningless.
        QVERIFY(slide->property("isLogo").toBool());
        // Drawing a frame lets pending layout work finish before the rectangles are read.
        scene.grab();
        const QRectF logo = sceneRect(findIn(slide, QStringLiteral("heroLogo")));
        const QRectF next = sceneRect(scene.find(QStringLiteral("nextSlide")));
        // At least 12 units must stay free: a logo ending at 1100 needs the button to start at
        // 1112 or further right.
        QVERIFY2(logo.right() + 12 <= next.left(),
            qPrintable(
                QStringLiteral("the logo ends at %1, the button starts at %2").arg(logo.right()).arg(next.left())));

        QTRY_COMPARE(findIn(scene.find(QStringLiteral("now:srf-info")), QStringLiteral("nowRowTitle"))
                         ->property("text")
                         .toString(),
            QStringLiteral("Tagesschau"));
        // The guide titles arrived since the last frame and can change the rows' layout, so
        // another frame is drawn before measuring.
        scene.grab();
        QStringList rows;
        QList<double> barEnds;
        QList<double> nextStarts;
        for (const RowList::Row &row : content->onAir()->rows()) {
            QQuickItem *item = scene.find(QStringLiteral("now:") + row.id);
            QQuickItem *following = findIn(item, QStringLiteral("nowRowNext"));
            QQuickItem *bar = findIn(item, QStringLiteral("nowRowProgress"));
            // A row without a visible following programme or progress bar has no edges to compare
            // and is left out.
            if (!following || !following->isVisible() || !bar->isVisible())
                continue;
            rows.append(row.id);
            barEnds.append(sceneRect(bar).right());
            nextStarts.append(sceneRect(following).left());
            QCOMPARE(following->width(), 220.0);
        }
        // With fewer than two rows the loop below would compare nothing and the test would pass
        // without having checked the columns.
        QVERIFY2(rows.size() >= 2, qPrintable(rows.join(u',')));
        for (qsizetype index = 1; index < rows.size(); ++index) {
            QCOMPARE(barEnds.at(index), barEnds.first());
            QCOMPARE(nextStarts.at(index), nextStarts.first());
        }
    }

    void theKeyboardMovesBetweenRowsAndWithinThem()
    {
        HomeSessionFixture fixture(true);
        // The height of 720 is used again in the last check, as the lower edge of what is in
        // sight.
        ScreenScene scene(QSize(1280, 720));
        QQuickItem *page
            = scene.load(QStringLiteral("Ondivo.Home"), QStringLiteral("HomeView"), fixture.pageProperties(false));
        QVERIFY2(page, qPrintable(scene.errors()));
        QTRY_VERIFY(scene.find(QStringLiteral("heroAction")));
        // Focus is set explicitly, so the path does not depend on where the page puts it at first.
        scene.find(QStringLiteral("heroAction"))->forceActiveFocus(Qt::TabFocusReason);

        // Within the hero to its next button, down into "Weiterschauen" and along it, down into
        // "Jetzt im TV" and through its rows; a row takes focus back where it had it.
        const QList<std::pair<Qt::Key, QString>> path {
            { Qt::Key_Right, "heroSecondary" },
            { Qt::Key_Right, "nextSlide" },
            { Qt::Key_Down, "card:episode-301" },
            { Qt::Key_Right, "card:movie-101" },
            { Qt::Key_Down, "now:srf-info" },
            { Qt::Key_Down, "now:sport-1" },
            { Qt::Key_Down, "now:kika" },
            { Qt::Key_Up, "now:sport-1" },
            { Qt::Key_Up, "now:srf-info" },
            { Qt::Key_Up, "card:movie-101" },
            { Qt::Key_Down, "now:srf-info" },
        };
        // Focus is checked after each key, so a failure names the step that went wrong. The steps
        // up end on card:movie-101, where the row was left, and not on its first card,
        // episode-301.
        for (const auto &[key, name] : path) {
            scene.press(key);
            QCOMPARE(scene.focusName(), name);
        }
        // Three steps from srf-info pass sport-1 and kika and reach zoom, the last of the four
        // rows.
        scene.press(Qt::Key_Down);
        scene.press(Qt::Key_Down);
        scene.press(Qt::Key_Down);
        QCOMPARE(scene.focusName(), QStringLiteral("now:zoom"));

        // From the last "Jetzt im TV" row on down: the last channel's tile, then the favourites.
        scene.press(Qt::Key_Down);
        QCOMPARE(scene.focusName(), QStringLiteral("tile:srf-info"));
        scene.press(Qt::Key_Down);
        QCOMPARE(scene.focusName(), QStringLiteral("tile:sport-1"));
        scene.press(Qt::Key_Right);
        QCOMPARE(scene.focusName(), QStringLiteral("tile:srf-info"));
        // The same tile name occurs in the last channel's row and among the favourites, so the
        // focus name alone cannot tell which one has the focus; the search inside the row can.
        QVERIFY(findIn(scene.find(QStringLiteral("row:favorites")), QStringLiteral("tile:srf-info"))->hasActiveFocus());
        scene.press(Qt::Key_Up);
        QCOMPARE(scene.focusName(), QStringLiteral("tile:srf-info"));
        QVERIFY(
            findIn(scene.find(QStringLiteral("row:lastChannel")), QStringLiteral("tile:srf-info"))->hasActiveFocus());
        // The page scrolled to keep the focused row in sight.
        QQuickItem *row = scene.find(QStringLiteral("row:lastChannel"));
        // A lambda, because the retrying check must measure anew on each attempt while the page is
        // still scrolling.
        const auto shown = [row] { return row->mapRectToScene(QRectF(0, 0, row->width(), row->height())); };
        QTRY_VERIFY2(shown().top() >= 0 && shown().bottom() <= 720, qPrintable(QString::number(shown().top())));
    }

    void aDropOnAFavouriteTileReordersTheFavourites()
    {
        HomeSessionFixture fixture(true);
        ScreenScene scene;
        QQuickItem *page
            = scene.load(QStringLiteral("Ondivo.Home"), QStringLiteral("HomeView"), fixture.pageProperties(false));
        QVERIFY2(page, qPrintable(scene.errors()));
        OrganizationModel *organization = fixture.session->organization();
        QCOMPARE(ids(organization->favorites()), (QStringList { "sport-1", "srf-info", "kika", "zoom" }));
        QQuickItem *favorites = nullptr;
        // The assignment inside the check runs on each attempt, so the pointer is set as soon as
        // the row exists. The inner parentheses mark it as intended.
        QTRY_VERIFY((favorites = scene.find(QStringLiteral("row:favorites"))));
        QQuickItem *target = nullptr;
        QTRY_VERIFY((target = findIn(favorites, QStringLiteral("tile:sport-1"))));

        // The dropped text is the channel prefix followed by the id. Zoom takes the place of its
        // target sport-1 at index 0, and the other three move back by one.
        QVERIFY(scene.dropText(target, DragReorder::channelPrefix() + QStringLiteral("zoom")));
        QTRY_COMPARE(ids(organization->favorites()), (QStringList { "zoom", "sport-1", "srf-info", "kika" }));
        // The store changes first and the page's row follows it, so both orders are checked.
        QTRY_COMPARE(contentOf(page)->favorites()->ids(), (QStringList { "zoom", "sport-1", "srf-info", "kika" }));
    }
};

QTEST_MAIN(HomeViewTest)
#include "HomeViewTest.moc"
