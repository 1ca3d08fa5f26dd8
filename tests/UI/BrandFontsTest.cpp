#include "UI/Theme/BrandFonts.h"

#include "tests/support/QtMessageRecorder.h"

#include <QFile>
#include <QFontDatabase>
#include <QTemporaryDir>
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

        QtMessageRecorder warnings;
        BrandFonts::registerFonts(folder.path());

        QCOMPARE(QFontDatabase::styles(QStringLiteral("Geist")), QStringList({ QStringLiteral("Medium") }));
        QVERIFY(!QFontDatabase::families().contains(QStringLiteral("Geist Mono")));
        QCOMPARE(warnings.messages(), QStringList());
    }
};

QTEST_MAIN(BrandFontsTest)
#include "BrandFontsTest.moc"
