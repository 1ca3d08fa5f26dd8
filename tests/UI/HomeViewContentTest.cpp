/*
 * Checks the pure functions behind the home page, from the raw inputs to what is drawn.
 * HomeViewContent::derive() filters channels and titles by locks and hidden channels and builds
 * the rows; HomePageLayout::of() takes that result and decides which rows stand in which order and
 * which text an empty page shows. HomeHeroSlide::of() and HeroCarouselIndex cover the slides at
 * the top. Nothing is stored or loaded: a case starts from full() or empty(), changes a few fields
 * and compares the result as lists of strings.
 */
#include "UI/Home/HomeViewContent.h"

#include "tests/support/RecordBuilders.h"
#include "tests/support/TestUrl.h"

#include <QLocale>
#include <QSet>
#include <QtTest>

using namespace RecordBuilders;

namespace {

// The two ids tie a folder to its channels: the same id stands in the folder itself and as the key
// in folderChannels.
const QUuid kKids = QUuid::fromString(QStringLiteral("{11111111-1111-4111-8111-111111111111}"));
const QUuid kSport = QUuid::fromString(QStringLiteral("{22222222-2222-4222-8222-222222222222}"));

PlaybackTarget target(PlaybackTarget::Kind kind, qint64 id, std::optional<QString> group)
{
    PlaybackTarget target;
    target.kind = kind;
    target.streamID = id;
    target.containerExtension = QStringLiteral("mp4");
    target.title = QStringLiteral("Titel %1").arg(id);
    target.groupName = std::move(group);
    return target;
}

// Cases with locks rely on the default group Drama. The position of 600 in 3600 is what gives the
// fraction 0.166667 in the slide test.
WatchProgress movieProgress(qint64 id, std::optional<QString> group = QStringLiteral("Drama"))
{
    return WatchProgress(target(PlaybackTarget::Kind::movie, id, std::move(group)), 600, 3600, false, Instant(1));
}

WatchProgress episodeProgress(qint64 id, const QString &group)
{
    return WatchProgress(target(PlaybackTarget::Kind::episode, id, group), 600, 3600, false, Instant(1));
}

// Holds channel ids and no channels; those come from folderChannels under the folder's id.
ChannelFolder folder(const QUuid &id, const QString &name, const QStringList &channelIDs)
{
    ChannelFolder folder;
    folder.id = id;
    folder.name = name;
    folder.channelIDs = channelIDs;
    return folder;
}

// A profile whose every row has something: news and sport channels, two folders, progress of a
// movie and of an episode, new titles of both kinds.
HomeViewContent::Inputs full()
{
    HomeViewContent::Inputs inputs;
    inputs.continueWatching
        = { movieProgress(1), episodeProgress(2, QStringLiteral("Krimi")), movieProgress(3), movieProgress(4) };
    // This channel is also the second favourite, and sport1 is both a favourite and in a folder,
    // so the cases can show where repeats are dropped.
    inputs.lastChannel = channel(QStringLiteral("news"), QStringLiteral("News"));
    inputs.favorites = { channel(QStringLiteral("sport1"), QStringLiteral("Sport")),
        channel(QStringLiteral("news"), QStringLiteral("News")),
        channel(QStringLiteral("kids"), QStringLiteral("Kinder")) };
    inputs.folders = { folder(kKids, QStringLiteral("Kinder"), { QStringLiteral("kids") }),
        folder(kSport, QStringLiteral("Sport"), { QStringLiteral("sport1"), QStringLiteral("sport2") }) };
    inputs.folderChannels = { { kKids, { channel(QStringLiteral("kids"), QStringLiteral("Kinder")) } },
        { kSport,
            { channel(QStringLiteral("sport1"), QStringLiteral("Sport")),
                channel(QStringLiteral("sport2"), QStringLiteral("Sport")) } } };
    inputs.visibleGroups = { ChannelGroup { QStringLiteral("News"), 4 }, ChannelGroup { QStringLiteral("Sport"), 9 } };
    // Movie 11 has a group of its own, so it survives when the group Drama is locked.
    inputs.recentMovies = { vodItem(VODKind::movie, 10, QStringLiteral("Drama")),
        vodItem(VODKind::movie, 11, QStringLiteral("Erwachsene")) };
    inputs.recentSeries = { vodItem(VODKind::series, 20, QStringLiteral("Krimi")) };
    inputs.isHidden = [](const Channel &) { return false; };
    inputs.isLocked = [](GroupArea, const std::optional<QString> &) { return false; };
    return inputs;
}

// Sets the two tests as well, so a case can add channels or titles and pass the inputs straight to
// derive().
HomeViewContent::Inputs empty()
{
    HomeViewContent::Inputs inputs;
    inputs.isHidden = [](const Channel &) { return false; };
    inputs.isLocked = [](GroupArea, const std::optional<QString> &) { return false; };
    return inputs;
}

// Keys have the form area:group, as in live:Sport or series:Krimi, so a lock in one area leaves a
// group of the same name in another area alone. The set is copied into the lambda because callers
// pass a temporary.
HomeViewContent::LockTest locking(const QSet<QString> &keys)
{
    return [keys](GroupArea area, const std::optional<QString> &group) {
        // A title without a group fails the first condition and is therefore not locked, whatever
        // the keys are.
        return group && keys.contains(area.rawValue() + QLatin1Char(':') + *group);
    };
}

// Goes by the channel's id alone; its group plays no part. The set is copied here too, as it is a
// temporary at the call.
HomeViewContent::HiddenTest hiding(const QSet<QString> &ids)
{
    return [ids](const Channel &channel) { return ids.contains(channel.id); };
}

QStringList ids(const QList<Channel> &channels)
{
    QStringList ids;
    for (const Channel &channel : channels)
        ids.append(channel.id);
    return ids;
}

// Every row of the content in one line each, so that a case lists what the page shows.
QStringList describe(const HomeViewContent &content)
{
    QStringList resumable;
    for (const WatchProgress &entry : content.resumable)
        resumable.append(entry.target.key());
    QStringList folders;
    for (const HomeViewContent::Folder &folder : content.folders)
        folders.append(folder.folder.name + QLatin1Char('=') + ids(folder.channels).join(QLatin1Char('+')));
    QStringList movies;
    // Movies and series share one line, movies first; the prefix of the id, as in movie-10 and
    // series-20, keeps them apart.
    for (const VODItem &item : content.movies + content.series)
        movies.append(item.id());
    QStringList featured;
    for (const HomeFeatured &slide : content.featured)
        featured.append(slide.identity());
    QStringList groups;
    for (const ChannelGroup &group : content.categories)
        groups.append(group.name);
    return {
        QStringLiteral("resumable ") + resumable.join(QLatin1Char(' ')),
        QStringLiteral("last ") + (content.lastChannel ? content.lastChannel->id : QString()),
        QStringLiteral("favorites ") + ids(content.favorites).join(QLatin1Char(' ')),
        QStringLiteral("folders ") + folders.join(QLatin1Char(' ')),
        QStringLiteral("titles ") + movies.join(QLatin1Char(' ')),
        QStringLiteral("featured ") + featured.join(QLatin1Char(' ')),
        QStringLiteral("onAir ") + ids(content.onAir).join(QLatin1Char(' ')),
        QStringLiteral("categories ") + groups.join(QLatin1Char(' ')),
    };
}

// A folder's key starts with folder: and is replaced by the folder's title, so the expected lists
// can name folders without repeating their ids.
QStringList rowKeys(const HomePageLayout &layout)
{
    QStringList keys;
    for (const HomePageRow &row : layout.rows)
        keys.append(
            row.key().startsWith(QStringLiteral("folder:")) ? QStringLiteral("folder ") + row.title : row.key());
    return keys;
}

}

class HomeViewContentTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Runs once before the tests. With a set default locale, text formatted by locale, such as
    // times of day, doesn't vary with the machine.
    void initTestCase() { QLocale::setDefault(QLocale(QStringLiteral("de_CH"))); }

    void derive_data()
    {
        QTest::addColumn<HomeViewContent::Inputs>("inputs");
        QTest::addColumn<QStringList>("expected");

        QTest::newRow("nothing yet") << empty()
                                     << QStringList { "resumable ", "last ", "favorites ", "folders ", "titles ",
                                            "featured ", "onAir ", "categories " };

        // The last channel is a favourite too: once on air and once among the slides, first.
        QTest::newRow("every row") << full()
                                   << QStringList { "resumable movie-1 episode-2 movie-3 movie-4", "last news",
                                          "favorites sport1 news kids", "folders Kinder=kids Sport=sport1+sport2",
                                          "titles movie-10 movie-11 series-20",
                                          "featured movie-1 episode-2 movie-3 news sport1", "onAir news sport1 kids",
                                          "categories News Sport" };

        HomeViewContent::Inputs lockedSport = full();
        // Both live groups are locked, which leaves kids as the one channel. The folder Sport
        // loses both its channels and goes with them, while the categories still list News and
        // Sport.
        lockedSport.isLocked = locking({ QStringLiteral("live:Sport"), QStringLiteral("live:News") });
        QTest::newRow("locked groups' channels are left out")
            << lockedSport
            << QStringList { "resumable movie-1 episode-2 movie-3 movie-4", "last ", "favorites kids",
                   "folders Kinder=kids", "titles movie-10 movie-11 series-20",
                   "featured movie-1 episode-2 movie-3 kids", "onAir kids", "categories News Sport" };

        HomeViewContent::Inputs lockedTitles = full();
        // Drama takes movies 1, 3, 4 and 10, Krimi takes the episode and the series. An episode is
        // thus tested against the series area. With one title left to resume, all three channels
        // fit among the slides.
        lockedTitles.isLocked = locking({ QStringLiteral("movie:Drama"), QStringLiteral("series:Krimi") });
        lockedTitles.continueWatching.append(movieProgress(5, std::nullopt));
        QTest::newRow("locked titles are left out, a title without group never")
            << lockedTitles
            << QStringList { "resumable movie-5", "last news", "favorites sport1 news kids",
                   "folders Kinder=kids Sport=sport1+sport2", "titles movie-11", "featured movie-5 news sport1 kids",
                   "onAir news sport1 kids", "categories News Sport" };

        HomeViewContent::Inputs hidden = full();
        // The folder Sport stays with sport2, but that channel moves neither on air nor into the
        // slides: those draw on the last channel and the favourites.
        hidden.isHidden = hiding({ QStringLiteral("news"), QStringLiteral("sport1"), QStringLiteral("kids") });
        QTest::newRow("hidden channels are left out")
            << hidden
            << QStringList { "resumable movie-1 episode-2 movie-3 movie-4", "last ", "favorites ",
                   "folders Sport=sport2", "titles movie-10 movie-11 series-20", "featured movie-1 episode-2 movie-3",
                   "onAir ", "categories News Sport" };

        HomeViewContent::Inputs many = empty();
        // One last channel and six favourites make seven candidates. On air and the slides both
        // stop after c4, while the favourites row keeps all six.
        many.lastChannel = channel(QStringLiteral("c0"), QStringLiteral("News"));
        for (int i = 1; i <= 6; ++i)
            many.favorites.append(channel(QStringLiteral("c%1").arg(i), QStringLiteral("News")));
        // The second folder names the channel weg but has no entry in folderChannels, so it ends
        // up without channels and is left out.
        many.folders = { folder(kKids, QStringLiteral("Abend"), { QStringLiteral("c9") }),
            folder(kSport, QStringLiteral("Leer"), { QStringLiteral("weg") }) };
        many.folderChannels = { { kKids, { channel(QStringLiteral("c9"), QStringLiteral("News")) } } };
        QTest::newRow("five on air at most, a folder without channels goes")
            << many
            << QStringList { "resumable ", "last c0", "favorites c1 c2 c3 c4 c5 c6", "folders Abend=c9", "titles ",
                   "featured c0 c1 c2 c3 c4", "onAir c0 c1 c2 c3 c4", "categories " };
    }

    void derive()
    {
        QFETCH(HomeViewContent::Inputs, inputs);
        QFETCH(QStringList, expected);

        // Comparing the whole description catches a row that changed by accident as well as the
        // one a case is about.
        QCOMPARE(describe(HomeViewContent::derive(inputs)), expected);
    }

    // The guide hears of every channel on the page once, beyond the five on air.
    void theGuideCoversEveryChannelOfThePage()
    {
        HomeViewContent::Inputs inputs = full();
        // Five more favourites give eight different channels ahead of the folders, enough to go
        // past the limit of five on air.
        for (int i = 1; i <= 5; ++i)
            inputs.favorites.append(channel(QStringLiteral("c%1").arg(i), QStringLiteral("News")));
        const HomeViewContent content = HomeViewContent::derive(inputs);

        QCOMPARE(ids(content.onAir), (QStringList { "news", "sport1", "kids", "c1", "c2" }));
        // The order is last channel, favourites, then folders. From the folders only sport2 is
        // new, since kids and sport1 are already in the list.
        QCOMPARE(ids(content.guideChannels()),
            (QStringList { "news", "sport1", "kids", "c1", "c2", "c3", "c4", "c5", "sport2" }));
    }

    void layout_data()
    {
        QTest::addColumn<HomeViewContent::Inputs>("inputs");
        QTest::addColumn<bool>("isLibrary");
        QTest::addColumn<std::optional<QList<HomeSection>>>("sections");
        QTest::addColumn<bool>("loadFailed");
        QTest::addColumn<QStringList>("rows");
        QTest::addColumn<bool>("showsHeader");
        QTest::addColumn<QString>("emptyTitle");
        QTest::addColumn<QString>("emptyMessage");

        // No value means that the user has set nothing, and the nine sections come in their
        // built-in order. They make ten rows here because the section for folders gives one row
        // per folder.
        const std::optional<QList<HomeSection>> noSettings;
        QTest::newRow("start page, all nine without settings")
            << full() << false << noSettings << false
            << QStringList { "hero", "continueWatching", "onAir", "lastChannel", "favorites", "folder Kinder",
                   "folder Sport", "categories", "movies", "series" }
            << false << QString() << QString();

        // Sections that are not listed are left out. Without the hero among them the page shows
        // its header, although the content would have slides.
        const std::optional<QList<HomeSection>> ownOrder
            = QList<HomeSection> { HomeSection::series, HomeSection::favorites, HomeSection::folders };
        QTest::newRow("start page in the user's order without the hero")
            << full() << false << ownOrder << false
            << QStringList { "series", "favorites", "folder Kinder", "folder Sport" } << true << QString() << QString();

        // Categories alone do not count as content: their row is shown and the hint for an empty
        // page still appears with it.
        HomeViewContent::Inputs onlyCategories = empty();
        onlyCategories.visibleGroups = { ChannelGroup { QStringLiteral("News"), 4 } };
        QTest::newRow("start page with only categories")
            << onlyCategories << false << noSettings << false << QStringList { "categories" } << true << QString()
            << QStringLiteral("Hier erscheinen zuletzt gesehene Sender, Favoriten und angefangene Filme.");

        // With nothing to show, the failure text takes the place of the usual hint.
        QTest::newRow("start page of a new profile whose read failed")
            << empty() << false << noSettings << true << QStringList {} << true << QString()
            << QStringLiteral("Diese Seite konnte nicht geladen werden.");

        // Content that is there wins over the failure flag, so the page looks the same as after a
        // good read.
        QTest::newRow("a failed read with hero items shows no error")
            << full() << false << noSettings << true
            << QStringList { "hero", "continueWatching", "onAir", "lastChannel", "favorites", "folder Kinder",
                   "folder Sport", "categories", "movies", "series" }
            << false << QString() << QString();

        // The user's order asks for series, which this page leaves out, and lacks
        // continueWatching, which it shows.
        QTest::newRow("library page, its four sections whatever the settings")
            << full() << true << ownOrder << false
            << QStringList { "continueWatching", "lastChannel", "favorites", "folder Kinder", "folder Sport" } << true
            << QString() << QString();

        // One folder is enough for this page not to be empty, and the failed read passed along
        // with it leaves no text behind.
        HomeViewContent::Inputs onlyFolder = empty();
        onlyFolder.folders = { folder(kKids, QStringLiteral("Kinder"), { QStringLiteral("kids") }) };
        onlyFolder.folderChannels = { { kKids, { channel(QStringLiteral("kids"), QStringLiteral("Kinder")) } } };
        QTest::newRow("library page with only a folder")
            << onlyFolder << true << noSettings << true << QStringList { "folder Kinder" } << true << QString()
            << QString();

        // An empty library has a title besides its message, unlike the start page, where the title
        // stays empty.
        QTest::newRow("library page of a new profile, never the failure text")
            << empty() << true << noSettings << true << QStringList {} << true << QStringLiteral("Noch nichts gemerkt.")
            << QStringLiteral("Markiere einen Sender als Favorit oder starte einen Film. Er erscheint dann hier.");
    }

    void layout()
    {
        QFETCH(HomeViewContent::Inputs, inputs);
        QFETCH(bool, isLibrary);
        QFETCH(std::optional<QList<HomeSection>>, sections);
        QFETCH(bool, loadFailed);

        // The layout is built from derived content and not from hand-made rows, so the filtering
        // applies here too.
        const HomePageLayout layout
            = HomePageLayout::of(HomeViewContent::derive(inputs), isLibrary, sections, loadFailed);

        // QTEST fetches the expected column by its name, which is why these columns have no QFETCH
        // above.
        QTEST(rowKeys(layout), "rows");
        QTEST(layout.showsHeader, "showsHeader");
        QTEST(layout.emptyTitle, "emptyTitle");
        QTEST(layout.emptyMessage, "emptyMessage");
        // The flag and the text have to agree in each row: a page counts as empty exactly when it
        // has a message to show.
        QCOMPARE(layout.isEmpty, !layout.emptyMessage.isEmpty());
    }

    // The expected strings are, in order: image, logo or poster, eyebrow, title, subtitle, detail,
    // fraction, action, icon and label. A dash stands for an optional that has no value.
    void heroSlide_data()
    {
        QTest::addColumn<HomeFeatured>("featured");
        QTest::addColumn<HomeHeroSlide::Context>("context");
        QTest::addColumn<QStringList>("expected");

        // Passed in explicitly so that 14:00 – 15:00 doesn't shift with the time zone of the
        // machine.
        const QTimeZone utc = QTimeZone::utc();
        Channel news = channel(QStringLiteral("news"), QStringLiteral("News"));
        news.logoURL = url(QStringLiteral("http://logo.example/news.png"));
        // The namespace has to be written out because the variable of the same name already hides
        // the function in its own initialiser.
        EPGProgramme programme = RecordBuilders::programme(QStringLiteral("news"), at(14), at(15), "Tagesschau");
        programme.description = QStringLiteral("Nachrichten aus aller Welt.");

        WatchProgress halfway = movieProgress(1);
        halfway.target.subtitle = QStringLiteral("Teil 1");
        halfway.target.posterURL = url(QStringLiteral("http://poster.example/1.jpg"));
        QTest::newRow("a title to continue")
            << HomeFeatured::resume(halfway) << HomeHeroSlide::Context {}
            << QStringList { "http://poster.example/1.jpg", "poster", "Weiterschauen", "Titel 1", "Teil 1", "-",
                   "0.166667", "Fortsetzen", "checkmark", "Als gesehen markieren" };

        // Position and duration are both 0, so no fraction can be computed; the watched flag alone
        // makes it 1.
        WatchProgress watchedWithoutLength(
            target(PlaybackTarget::Kind::movie, 2, std::nullopt), 0, 0, true, Instant(1));
        QTest::newRow("a watched title without length is complete")
            << HomeFeatured::resume(watchedWithoutLength) << HomeHeroSlide::Context {}
            << QStringList { "", "poster", "Weiterschauen", "Titel 2", "-", "-", "1", "Fortsetzen", "checkmark",
                   "Als gesehen markieren" };

        // At 14:30 half of the hour from 14 to 15 has passed, hence 0.5. The context's last
        // channel equals the slide's channel, which gives the eyebrow Zuletzt gesehen, and the
        // title is the name from the context.
        HomeHeroSlide::Context airing { NowNext { programme, std::nullopt }, news, QStringLiteral("Nachrichten"), true,
            utc, at(14, 30) };
        QTest::newRow("the last channel, a favourite too, with its programme")
            << HomeFeatured::channel(news) << airing
            << QStringList { "http://logo.example/news.png", "logo", "Zuletzt gesehen", "Nachrichten",
                   "Tagesschau · 14:00 – 15:00", "Nachrichten aus aller Welt.", "0.5", "Live ansehen", "star.fill",
                   "Aus Favoriten entfernen" };

        // With no last channel in the context the eyebrow is Favorit. Icon and label follow the
        // flag alone: false gives the empty star and the offer to add the channel.
        HomeHeroSlide::Context noGuide { std::nullopt, std::nullopt, QStringLiteral("News"), false, utc, at(14, 30) };
        QTest::newRow("a channel without guide data")
            << HomeFeatured::channel(news) << noGuide
            << QStringList { "http://logo.example/news.png", "logo", "Favorit", "News", "-", "-", "0", "Live ansehen",
                   "star", "Zu Favoriten" };

        // Start and end are both 15:00, so the length to divide by is 0. The fraction has to be 0,
        // while the times still appear in the subtitle.
        EPGProgramme backwards = RecordBuilders::programme(QStringLiteral("news"), at(15), at(15), "Pause");
        HomeHeroSlide::Context empty { NowNext { backwards, std::nullopt }, std::nullopt, QStringLiteral("News"), true,
            utc, at(15) };
        QTest::newRow("a programme that does not last gives no progress")
            << HomeFeatured::channel(news) << empty
            << QStringList { "http://logo.example/news.png", "logo", "Favorit", "News", "Pause · 15:00 – 15:00", "-",
                   "0", "Live ansehen", "star.fill", "Aus Favoriten entfernen" };
    }

    void heroSlide()
    {
        QFETCH(HomeFeatured, featured);
        QFETCH(HomeHeroSlide::Context, context);

        const HomeHeroSlide slide = HomeHeroSlide::of(featured, context);
        // Flattens the slide in the order of the expected lists. QString::number() keeps six
        // significant digits, so 600 / 3600 reads 0.166667.
        const QStringList actual { slide.imageURL, slide.isLogo ? QStringLiteral("logo") : QStringLiteral("poster"),
            slide.eyebrow, slide.title, slide.subtitle.value_or(QStringLiteral("-")),
            slide.detail.value_or(QStringLiteral("-")), QString::number(slide.fraction), slide.actionTitle,
            slide.secondaryIcon, slide.secondaryLabel };
        QTEST(actual, "expected");
    }

    // The stored index can be out of date, so current is what is really shown: -1 without slides,
    // otherwise at most the last one. For index 4 with 2 slides that is 1, and the step goes on
    // from there: 1 + 1 wraps to 0, whereas 4 + 1 would have wrapped to 1.
    void carousel_data()
    {
        QTest::addColumn<int>("index");
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("current");
        QTest::addColumn<int>("next");

        QTest::newRow("no slides") << 0 << 0 << -1 << 0;
        // Stepping through an empty list gives the index back unchanged, which also avoids a
        // division by a count of 0.
        QTest::newRow("no slides, a stored index stays") << 3 << 0 << -1 << 3;
        QTest::newRow("one slide") << 0 << 1 << 0 << 0;
        QTest::newRow("two slides wrap") << 1 << 2 << 1 << 0;
        QTest::newRow("five slides step") << 2 << 5 << 2 << 3;
        QTest::newRow("a shrunken list shows its last slide") << 4 << 2 << 1 << 0;
    }

    void carousel()
    {
        QFETCH(int, index);
        QFETCH(int, count);

        QTEST(HeroCarouselIndex::current(index, count), "current");
        // Takes the stored index and not the result of current(), so advanced() has to bring it
        // into range itself.
        QTEST(HeroCarouselIndex::advanced(index, 1, count), "next");
    }
};

QTEST_MAIN(HomeViewContentTest)
#include "HomeViewContentTest.moc"
