/*
 * Loads small QML snippets into a scene and compares what the theme hands out, and how its styles
 * draw, with fixed numbers. Most tests build their own scene, choose an appearance or a button
 * state, and read the result back as properties of the root or of an item found by its object
 * name. Scaling and hovering are waited for, since they need not be settled when the input is
 * sent. The choice between light and dark is tested as a plain function, without a scene.
 */
#include "UI/Theme/ThemeAppearance.h"
#include "tests/support/QtMessageRecorder.h"
#include "tests/support/screens/ScreenScene.h"

#include <QFontInfo>
#include <QtTest>

#include <algorithm>
#include <cmath>

// The theme as views see it: colours by appearance, text styles in the program's faces, and the
// styles' drawing rules, in a real scene.
class ThemeTest : public QObject
{
    Q_OBJECT

private:
    // Reads from the root item, so the QML loaded before must declare the name there. An
    // undeclared name gives an invalid QVariant and from it an invalid QColor, which shows up as a
    // failed comparison and not as a QML error.
    static QVariant themeValue(ScreenScene &scene, const char *name) { return scene.root()->property(name); }

    static double contrast(const QColor &one, const QColor &other) { return ScreenScene::contrast(one, other); }

    // A scene whose root reads one Theme property by name, so that a row of the table below
    // names the colour as views do.
    static QQuickItem *themeReader(ScreenScene &scene)
    {
        // Each property is a binding to Theme, so a loaded scene can be switched between
        // appearances and read again. A colour added to a table below needs its line here too. The
        // result is null when the QML does not load, which the callers check before they read
        // anything.
        return scene.loadQml("import QtQuick\nimport Ondivo.Theme\nItem {\n"
                             "    property color orange: Theme.orange\n"
                             "    property color accent: Theme.accent\n"
                             "    property color canvas: Theme.canvas\n"
                             "    property color surface: Theme.surface\n"
                             "    property color fieldFill: Theme.fieldFill\n"
                             "    property color ink: Theme.ink\n"
                             "    property color inkSecondary: Theme.inkSecondary\n"
                             "    property color foreground: Theme.foreground\n"
                             "    property color textOnForeground: Theme.textOnForeground\n"
                             "    property color focusOnPastel: Theme.focusOnPastel\n"
                             "    property color destructive: Theme.destructive\n"
                             "    property color destructiveFill: Theme.destructiveFill\n"
                             "    property color textOnDestructive: Theme.textOnDestructive\n"
                             "    property color destructiveOnForeground: Theme.destructiveOnForeground\n"
                             "    property color backgroundOfDark: Theme.background(true)\n"
                             "    property color backgroundOfLight: Theme.background(false)\n"
                             "    property bool dark: Theme.dark\n"
                             "}\n");
    }

private Q_SLOTS:
    void coloursFollowTheAppearance_data()
    {
        // The first column is a property name of themeReader's root, not a colour. Several pairs
        // mirror each other: ink is 9, 10, 10 in light and 253, 253, 252 in dark, and canvas has
        // the same two values the other way round.
        QTest::addColumn<QString>("colour");
        QTest::addColumn<QColor>("light");
        QTest::addColumn<QColor>("dark");
        QTest::newRow("orange") << "orange" << QColor(252, 95, 57) << QColor(252, 95, 57);
        QTest::newRow("accent") << "accent" << QColor(252, 95, 57) << QColor(252, 95, 57);
        QTest::newRow("canvas") << "canvas" << QColor(253, 253, 252) << QColor(9, 10, 10);
        QTest::newRow("surface") << "surface" << QColor(233, 234, 232) << QColor(42, 44, 44);
        QTest::newRow("fieldFill") << "fieldFill" << QColor(240, 240, 238) << QColor(26, 27, 29);
        QTest::newRow("ink") << "ink" << QColor(9, 10, 10) << QColor(253, 253, 252);
        QTest::newRow("inkSecondary") << "inkSecondary" << QColor(107, 110, 109) << QColor(217, 218, 216);
        QTest::newRow("foreground") << "foreground" << QColor(9, 10, 10) << QColor(253, 253, 252);
        // The row's tag is shorter than the property it reads, which is textOnForeground.
        QTest::newRow("onForeground") << "textOnForeground" << QColor(253, 253, 252) << QColor(9, 10, 10);
        QTest::newRow("focusOnPastel") << "focusOnPastel" << QColor(9, 10, 10) << QColor(253, 253, 252);
        // The canvas of a named scheme does not follow the appearance.
        QTest::newRow("background of dark") << "backgroundOfDark" << QColor(9, 10, 10) << QColor(9, 10, 10);
        QTest::newRow("background of light") << "backgroundOfLight" << QColor(253, 253, 252) << QColor(253, 253, 252);
    }

    void coloursFollowTheAppearance()
    {
        QFETCH(QString, colour);
        QFETCH(QColor, light);
        QFETCH(QColor, dark);
        ScreenScene scene(QSize(10, 10));
        QVERIFY2(themeReader(scene), qPrintable(scene.errors()));
        const QByteArray name = colour.toUtf8();

        // Both appearances are set on the same loaded scene, so the second comparison passes only
        // if the bindings are evaluated again after the switch. Reading dark at the end ties the
        // colours to the flag that views can query.
        scene.setAppearance(AppearanceMode::light);
        QCOMPARE(themeValue(scene, name).value<QColor>(), light);
        scene.setAppearance(AppearanceMode::dark);
        QCOMPARE(themeValue(scene, name).value<QColor>(), dark);
        QVERIFY(themeValue(scene, "dark").toBool());
    }

    // Danger sits next to accent-coloured actions ("PIN ändern" above "PIN entfernen"): it must be
    // told apart from the accent at a glance, and its text and the label on its fill must read.
    void dangerReadsAndStandsApartFromTheAccent_data()
    {
        // Both columns hold property names, because the colours behind them may differ by
        // appearance. The test looks them up again after each switch.
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("behind");
        QTest::newRow("danger text on a form row") << QStringLiteral("destructive") << QStringLiteral("surface");
        QTest::newRow("danger text on the page") << QStringLiteral("destructive") << QStringLiteral("canvas");
        QTest::newRow("label on a danger fill")
            << QStringLiteral("textOnDestructive") << QStringLiteral("destructiveFill");
        QTest::newRow("danger label on the focus fill")
            << QStringLiteral("destructiveOnForeground") << QStringLiteral("foreground");
    }

    void dangerReadsAndStandsApartFromTheAccent()
    {
        QFETCH(QString, text);
        QFETCH(QString, behind);
        ScreenScene scene(QSize(10, 10));
        QVERIFY2(themeReader(scene), qPrintable(scene.errors()));
        // One row covers both appearances, so a failure message names the two colours to show
        // which pair was measured.
        for (const AppearanceMode::Value mode : { AppearanceMode::light, AppearanceMode::dark }) {
            scene.setAppearance(mode);
            const QColor foreground = themeValue(scene, text.toUtf8()).value<QColor>();
            const QColor background = themeValue(scene, behind.toUtf8()).value<QColor>();
            // The ratio must be at least 4.5 to 1. The message gives it with two decimals, so a
            // ratio just short of the limit, such as 4.497, is printed as 4.50 and still fails.
            QVERIFY2(contrast(foreground, background) >= 4.5,
                qPrintable(QStringLiteral("%1 on %2: %3:1")
                               .arg(foreground.name(), background.name())
                               .arg(contrast(foreground, background), 0, 'f', 2)));
            // Both are reds and the accent an orange: 15 degrees of hue keep them apart.
            const QColor accent = themeValue(scene, "accent").value<QColor>();
            // The text red and the fill red are both measured in each row, whichever of them the
            // row's contrast check uses.
            for (const char *danger : { "destructive", "destructiveFill" }) {
                const QColor colour = themeValue(scene, danger).value<QColor>();
                // hsvHueF() gives the hue as a fraction of the circle, hence the factor 360. The
                // accent 252, 95, 57 lies at about 11.7 degrees: (95 - 57) / (252 - 57) * 60.
                const double apart = std::abs(colour.hsvHueF() - accent.hsvHueF()) * 360;
                // Hue wraps at 360, so the shorter way round counts. A red at 358 degrees differs
                // from the accent's 11.7 by 346.3, but the true distance is 360 - 346.3 = 13.7,
                // which is too close. Without the minimum it would pass.
                QVERIFY2(std::min(apart, 360 - apart) >= 15,
                    qPrintable(QStringLiteral("%1 against the accent %2").arg(colour.name(), accent.name())));
            }
        }
    }

    void theAppearanceSettingChoosesAndSystemFollowsTheDesktop_data()
    {
        // The mode travels through the table as an int and is cast back to the enum in the test.
        QTest::addColumn<int>("mode");
        QTest::addColumn<bool>("systemPrefersDark");
        QTest::addColumn<bool>("dark");
        // In the first two rows the desktop asks for the opposite of the setting, so they fail if
        // an explicit choice lets the desktop through. In the last two the result equals the
        // desktop's preference.
        QTest::newRow("light on a dark desktop") << int(AppearanceMode::light) << true << false;
        QTest::newRow("dark on a light desktop") << int(AppearanceMode::dark) << false << true;
        QTest::newRow("system, dark desktop") << int(AppearanceMode::system) << true << true;
        QTest::newRow("system, light desktop") << int(AppearanceMode::system) << false << false;
    }

    void theAppearanceSettingChoosesAndSystemFollowsTheDesktop()
    {
        QFETCH(int, mode);
        QFETCH(bool, systemPrefersDark);
        QFETCH(bool, dark);
        QCOMPARE(ThemeAppearance::isDark(AppearanceMode::Value(mode), systemPrefersDark), dark);
    }

    void textStylesUseTheProgramsFaces_data()
    {
        // The style is the name of a font property of Theme; the test pastes it into the QML text.
        // The face is compared with the style name of the resolved font, so it has to be spelled
        // as the font spells it.
        QTest::addColumn<QString>("style");
        QTest::addColumn<QString>("family");
        QTest::addColumn<QString>("face");
        QTest::addColumn<int>("pixelSize");
        QTest::newRow("display") << "display"
                                 << "Geist"
                                 << "Medium" << 34;
        QTest::newRow("title1") << "title1"
                                << "Geist"
                                << "Medium" << 28;
        QTest::newRow("title2") << "title2"
                                << "Geist"
                                << "Medium" << 22;
        QTest::newRow("headline") << "headline"
                                  << "Geist"
                                  << "Medium" << 17;
        QTest::newRow("body") << "body"
                              << "Geist"
                              << "Regular" << 17;
        QTest::newRow("bodyMedium") << "bodyMedium"
                                    << "Geist"
                                    << "Medium" << 17;
        QTest::newRow("small") << "small"
                               << "Geist"
                               << "Regular" << 15;
        QTest::newRow("smallMedium") << "smallMedium"
                                     << "Geist"
                                     << "Medium" << 15;
        // The one style in this table that uses the monospaced family.
        QTest::newRow("micro") << "micro"
                               << "Geist Mono"
                               << "Regular" << 12;
    }

    void textStylesUseTheProgramsFaces()
    {
        QFETCH(QString, style);
        QFETCH(QString, family);
        QFETCH(QString, face);
        QFETCH(int, pixelSize);
        ScreenScene scene(QSize(10, 10));
        QVERIFY2(scene.loadQml(QStringLiteral("import QtQuick\nimport Ondivo.Theme\n"
                                              "Text { text: \"Ondivo 0123\"; font: Theme.%1 }\n")
                                   .arg(style)
                                   .toUtf8()),
            qPrintable(scene.errors()));
        // QFontInfo describes the font that was actually matched, while QFont repeats what was
        // asked for. If the program's font were not available, the family of the substitute would
        // appear here and the comparison would fail.
        const QFontInfo resolved(scene.root()->property("font").value<QFont>());
        QCOMPARE(resolved.family(), family);
        QCOMPARE(resolved.styleName(), face);
        QCOMPARE(resolved.pixelSize(), pixelSize);
    }

    void buttonsScaleAndFadeByState_data()
    {
        QTest::addColumn<QString>("style");
        QTest::addColumn<QString>("state");
        QTest::addColumn<bool>("reduceMotion");
        QTest::addColumn<qreal>("scale");
        QTest::addColumn<qreal>("opacity");
        // Each style gets the same six rows, with its name in the tag to keep the tags distinct.
        for (const char *style : { "PrimaryButtonStyle", "PillButtonStyle" }) {
            QTest::addRow("%s at rest", style) << style << "rest" << false << 1.0 << 1.0;
            QTest::addRow("%s focused", style) << style << "focused" << false << 1.04 << 1.0;
            // Reduced motion takes away the growth on focus, 1.04 becoming 1.0, but the pressed
            // rows keep their 0.96 with either setting. A change that switches off all scaling
            // under reduced motion would break the pressed row.
            QTest::addRow("%s focused, reduced motion", style) << style << "focused" << true << 1.0 << 1.0;
            QTest::addRow("%s pressed", style) << style << "pressed" << false << 0.96 << 1.0;
            QTest::addRow("%s pressed, reduced motion", style) << style << "pressed" << true << 0.96 << 1.0;
            QTest::addRow("%s disabled", style) << style << "disabled" << false << 1.0 << 0.5;
        }
    }

    void buttonsScaleAndFadeByState()
    {
        QFETCH(QString, style);
        QFETCH(QString, state);
        QFETCH(bool, reduceMotion);
        QFETCH(qreal, scale);
        QFETCH(qreal, opacity);
        ScreenScene scene(QSize(300, 100));
        // The two-argument arg() fills both places in one pass, and the numbers decide which value
        // goes where, although %2 stands before %1 in the text. Reduced motion is written for
        // false as well as true, so no row depends on the theme's default.
        QVERIFY2(scene.loadQml(QStringLiteral("import QtQuick\nimport Ondivo.Theme\nItem {\n"
                                              "    Component.onCompleted: Theme.reduceMotion = %2\n"
                                              "    %1 { objectName: \"button\"; text: \"Weiter\" }\n"
                                              "}\n")
                                   .arg(style, reduceMotion ? QStringLiteral("true") : QStringLiteral("false"))
                                   .toUtf8()),
            qPrintable(scene.errors()));
        auto *button = scene.find(QStringLiteral("button"));
        QVERIFY(button);
        // The least height of 44 holds for both styles in every state; a label as short as this
        // one must not make the button lower.
        QVERIFY(button->height() >= 44);
        // The rest state matches no branch and leaves the button untouched. Focus is given with
        // the Tab reason because Qt Quick Controls tell keyboard focus from focus by mouse.
        // Pressing is set through the down property, so no pointer event is needed and the button
        // does not gain focus on the way.
        if (state == QStringLiteral("focused"))
            button->forceActiveFocus(Qt::TabFocusReason);
        else if (state == QStringLiteral("pressed"))
            button->setProperty("down", true);
        else if (state == QStringLiteral("disabled"))
            button->setEnabled(false);

        // The scale may still be moving when the state is set, so it is waited for. The comparison
        // is relative and suits expected values around 1, which all rows have.
        QVERIFY2(ScreenScene::waitFor([&] { return qFuzzyCompare(button->scale(), scale); }),
            qPrintable(QString::number(button->scale())));
        QCOMPARE(button->opacity(), opacity);
        // The ring must exist in every state and be hidden in all but the focused one, so a
        // missing ring fails separately from a ring that is wrongly shown.
        auto *ring = button->findChild<QQuickItem *>(QStringLiteral("focusRing"));
        QVERIFY(ring);
        QCOMPARE(ring->isVisible(), state == QStringLiteral("focused"));
        scene.setAppearance(AppearanceMode::light);
    }

    void onlyAPlainPillShowsTheHoverWash_data()
    {
        QTest::addColumn<bool>("prominent");
        QTest::addColumn<qreal>("wash");
        // The wash column is the opacity expected under the pointer. A prominent pill has the item
        // as well, but it stays at 0.
        QTest::newRow("plain") << false << 0.08;
        QTest::newRow("prominent") << true << 0.0;
    }

    void onlyAPlainPillShowsTheHoverWash()
    {
        QFETCH(bool, prominent);
        QFETCH(qreal, wash);
        ScreenScene scene(QSize(300, 100));
        QVERIFY2(scene.loadQml(QStringLiteral("import QtQuick\nimport Ondivo.Theme\nItem {\n"
                                              "    PillButtonStyle { objectName: \"button\"; x: 20; y: 20;"
                                              " text: \"Alle\"; isProminent: %1 }\n"
                                              "}\n")
                                   .arg(prominent ? QStringLiteral("true") : QStringLiteral("false"))
                                   .toUtf8()),
            qPrintable(scene.errors()));
        auto *button = scene.find(QStringLiteral("button"));
        auto *washItem = button->findChild<QQuickItem *>(QStringLiteral("hoverWash"));
        QVERIFY(washItem);
        // Both kinds start without a wash, so the 0.08 found later for the plain pill is an effect
        // of the hover.
        QCOMPARE(washItem->opacity(), 0.0);
        scene.hover(button);
        // Waiting for the hover itself comes first. The prominent row expects an opacity of 0,
        // which is true before the pointer arrives, so without this wait it would pass without
        // testing anything.
        QVERIFY(ScreenScene::waitFor([&] { return button->property("hovered").toBool(); }));
        // qFuzzyCompare() is relative and useless next to 0, where even a tiny remainder counts as
        // different. Adding 1 to both sides compares 1.0 with 1.0 or 1.08 with 1.08.
        QVERIFY2(ScreenScene::waitFor([&] { return qFuzzyCompare(washItem->opacity() + 1, wash + 1); }),
            qPrintable(QString::number(washItem->opacity())));
        // This is the value that ink has in the light appearance. The test sets no appearance
        // itself and so relies on the one a new scene starts with.
        QCOMPARE(washItem->property("color").value<QColor>(), QColor(9, 10, 10));
    }

    void theFocusRingGrowsTheShapeByThreeOnEverySide_data()
    {
        QTest::addColumn<bool>("onPastel");
        QTest::addColumn<QColor>("ring");
        // The scene is dark, so the expected rings are the accent on the canvas and, on a pastel,
        // the dark value of focusOnPastel from the colour table.
        QTest::newRow("on the canvas") << false << QColor(252, 95, 57);
        QTest::newRow("on a pastel") << true << QColor(253, 253, 252);
    }

    void theFocusRingGrowsTheShapeByThreeOnEverySide()
    {
        QFETCH(bool, onPastel);
        QFETCH(QColor, ring);
        ScreenScene scene(QSize(200, 100));
        scene.setAppearance(AppearanceMode::dark);
        // The lift fills a capsule of 100 by 44 with radius 22 and is given the same radius. Three
        // more on each side makes 106 by 50 with radius 25, the numbers checked below.
        QVERIFY2(scene.loadQml(QStringLiteral("import QtQuick\nimport Ondivo.Theme\nItem {\n"
                                              "    Rectangle { x: 50; y: 28; width: 100; height: 44; radius: 22\n"
                                              "        FocusLift { anchors.fill: parent; radius: 22;"
                                              " isActive: true; isOnPastel: %1 }\n"
                                              "    }\n}\n")
                                   .arg(onPastel ? QStringLiteral("true") : QStringLiteral("false"))
                                   .toUtf8()),
            qPrintable(scene.errors()));
        auto *stroke = scene.find(QStringLiteral("focusRing"));
        QVERIFY(stroke);
        // A Rectangle's border is a grouped property, so it is fetched as an object first and its
        // width and colour are read from that.
        const qreal line = stroke->property("border").value<QObject *>()->property("width").toReal();
        QCOMPARE(line, 2.0);
        // The stroke's centre line runs on a capsule of 106 by 50.
        QCOMPARE(stroke->width() - line, 106.0);
        // A Rectangle draws its border inside its own bounds, so the centre line lies half a line
        // width in from each edge. Taking off one full width gives its size: an item of 108 by 52
        // yields 106 by 50. The radius loses half a width, 26 - 1 = 25.
        QCOMPARE(stroke->height() - line, 50.0);
        QCOMPARE(stroke->property("radius").toReal() - line / 2, 25.0);
        QCOMPARE(stroke->property("border").value<QObject *>()->property("color").value<QColor>(), ring);
    }

    void aBrandTitleEndsInAnAccentStopAndShowsItsTextVerbatim()
    {
        // Installed before the scene is made, so that messages from loading the QML are recorded
        // too.
        QtMessageRecorder warnings;
        ScreenScene scene(QSize(200, 400));
        QVERIFY2(scene.loadQml(
                     "import QtQuick\nimport Ondivo.Theme\n"
                     "BrandTitle { width: 120; wrapMode: Text.Wrap; text: \"Filme <b>& Serien</b> von heute\" }\n"),
            qPrintable(scene.errors()));
        auto *label = scene.find(QStringLiteral("brandTitleText"));
        QVERIFY(label);
        // The label's text is markup, because the stop needs a colour of its own. The title is
        // therefore escaped before the stop is added; otherwise its <b> would turn into bold type
        // instead of being shown. The colour fc5f39 is the accent 252, 95, 57 in hexadecimal.
        QCOMPARE(label->property("text").toString(),
            QStringLiteral("Filme &lt;b&gt;&amp; Serien&lt;/b&gt; von heute<font color=\"#fc5f39\">.</font>"));
        // Wrapped: the stop is part of the last line, not a line of its own.
        QVERIFY(label->property("lineCount").toInt() > 1);
        // Compared with an empty list, so that a failure prints the unexpected messages.
        QCOMPARE(warnings.messages(), QStringList());
    }

    void anEyebrowIsUpperCaseMonoWithTracking()
    {
        ScreenScene scene(QSize(200, 50));
        QVERIFY2(scene.loadQml("import QtQuick\nimport Ondivo.Theme\nEyebrow { text: \"Zuletzt gesehen\" }\n"),
            qPrintable(scene.errors()));
        // Capitals and tracking are read from the requested font, and the family from the resolved
        // one. Upper case is a font setting here, so the text itself need not be changed to
        // capitals.
        const QFont font = scene.root()->property("font").value<QFont>();
        QCOMPARE(font.capitalization(), QFont::AllUppercase);
        QCOMPARE(font.letterSpacing(), 1.5);
        QCOMPARE(QFontInfo(font).family(), QStringLiteral("Geist Mono"));
        QCOMPARE(font.pixelSize(), 12);
    }
};

// The class with Q_OBJECT is defined in this source file, so its generated meta-object code has to
// be included after it, as the next line does.
QTEST_MAIN(ThemeTest)
#include "ThemeTest.moc"
