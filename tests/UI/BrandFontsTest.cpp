/*
 * Checks which faces reach the font database from a folder, and which fonts a text with emoji is
 * then drawn with. Both tests work on the one font database of the process, so their order
 * matters: the first needs it without Geist, the second registers the whole font folder.
 */
#include "UI/Theme/BrandFonts.h"

#include "tests/support/QtMessageRecorder.h"

#include <QFile>
#include <QFontDatabase>
#include <QGlyphRun>
#include <QRawFont>
#include <QTemporaryDir>
#include <QTextLayout>
#include <QtTest>

// A class of its own: the font database of the process starts empty of the program's faces.
class BrandFontsTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void aMissingFaceIsSkippedSilently()
    {
        QTemporaryDir folder;
        QVERIFY(QFile::copy(
            QStringLiteral(ONDIVO_FONT_DIR "/Geist-Medium.ttf"), folder.filePath(QStringLiteral("Geist-Medium.ttf"))));
        QVERIFY(!QFontDatabase::families().contains(QStringLiteral("Geist")));

        // Recording starts before the registration, so a warning about one of the absent files
        // would be caught.
        QtMessageRecorder warnings;
        BrandFonts::registerFonts(folder.path());

        QCOMPARE(QFontDatabase::styles(QStringLiteral("Geist")), QStringList({ QStringLiteral("Medium") }));
        QVERIFY(!QFontDatabase::families().contains(QStringLiteral("Geist Mono")));
        QCOMPARE(warnings.messages(), QStringList());
    }

    void emojiOfGroupNamesAreDrawnInColour_data()
    {
        QTest::addColumn<QString>("family");
        QTest::addColumn<QString>("text");
        QTest::newRow("television") << "Geist" << QStringLiteral("📺 TV");
        QTest::newRow("radio") << "Geist" << QStringLiteral("📻 Radio");
        QTest::newRow("flag") << "Geist" << QStringLiteral("🇨🇭 Schweiz");
        QTest::newRow("digits") << "Geist Mono" << QStringLiteral("⚽ 2:1");
    }

    // Real playlists name their groups with emoji, which the Geist faces do not have: each comes
    // from the colour emoji face, none is drawn as an empty box.
    void emojiOfGroupNamesAreDrawnInColour()
    {
        QFETCH(QString, family);
        QFETCH(QString, text);
        QVERIFY2(QFontDatabase::families().contains(BrandFonts::emojiFamily()), "fonts-noto-color-emoji is missing");
        BrandFonts::registerFonts(QStringLiteral(ONDIVO_FONT_DIR));

        // Laying the text out is enough to learn the fonts: Qt splits the line into glyph runs,
        // each with the one font that supplies its glyphs, and nothing has to be painted.
        QTextLayout layout(text, QFont(family));
        layout.beginLayout();
        layout.createLine();
        layout.endLayout();
        QStringList families;
        for (const QGlyphRun &run : layout.glyphRuns()) {
            families.append(run.rawFont().familyName());
            const QList<quint32> glyphs = run.glyphIndexes();
            // Glyph 0 is a font's sign for a missing character, the empty box.
            QVERIFY2(!glyphs.contains(0), qPrintable(run.rawFont().familyName()));
        }
        QVERIFY2(families.contains(BrandFonts::emojiFamily()), qPrintable(families.join(u',')));
        // The emoji face must not take over the whole text: in "⚽ 2:1" the digits have to stay in
        // Geist Mono.
        QVERIFY2(families.contains(family), qPrintable(families.join(u',')));
    }
};

QTEST_MAIN(BrandFontsTest)
#include "BrandFontsTest.moc"
