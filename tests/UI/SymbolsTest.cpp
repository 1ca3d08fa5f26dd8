/*
 * Checks the symbol table in both directions: names used by the QML sources and by the records
 * must be in it, and every file it names must exist and draw something. Further tests look at
 * single pixels of tinted icons, on images and in a window, and at the parser with a short text.
 * The first test reads the source tree at run time, so it needs that tree at the path compiled in.
 */
#include "Core/Records/HomeSection.h"
#include "Core/Records/MultiviewLayout.h"
#include "UI/Theme/Icon.h"
#include "UI/Theme/SymbolTable.h"

#include <QDirIterator>
#include <QFile>
#include <QQuickWindow>
#include <QRegularExpression>
#include <QtTest>

// The symbol table against the views that name symbols and the icon files it names.
class SymbolsTest : public QObject
{
    Q_OBJECT

private:
    // Symbol names in the tree's QML: every text on a line that sets or passes a symbol.
    static QMap<QString, QString> symbolsNamedInViews()
    {
        // Maps each symbol to the place where it was found. A later find replaces an earlier one,
        // so a symbol used several times is reported with its last place only.
        QMap<QString, QString> named;
        // Accepts "symbol" anywhere in a name, in either case, followed by a colon, a bracket or
        // an equals sign: `symbolName: "x"` matches and so does `iconSymbol = "x"`.
        static const QRegularExpression line(
            QStringLiteral("symbol\\w*\\s*[:(=]"), QRegularExpression::CaseInsensitiveOption);
        // Takes each non-empty quoted text of the line, so both branches of `symbol: on ? "a" :
        // "b"` are found. Other quoted text on such a line counts as a symbol too.
        static const QRegularExpression quoted(QStringLiteral("\"([^\"]+)\""));
        const QString root = QStringLiteral(ONDIVO_SOURCE_DIR);
        for (const char *folder : { "UI", "TV", "gallery" }) {
            QDirIterator files(root + u'/' + QLatin1String(folder), { QStringLiteral("*.qml") }, QDir::Files,
                QDirIterator::Subdirectories);
            while (files.hasNext()) {
                const QString path = files.next();
                QFile file(path);
                if (!file.open(QIODevice::ReadOnly))
                    continue;
                // Counted from one, as editors do, for the "path:number" in the report.
                int number = 0;
                for (const QString &text : QString::fromUtf8(file.readAll()).split(u'\n')) {
                    ++number;
                    if (!line.match(text).hasMatch())
                        continue;
                    for (const auto &match : quoted.globalMatch(text))
                        named.insert(match.captured(1), QStringLiteral("%1:%2").arg(path).arg(number));
                }
            }
        }
        return named;
    }

private Q_SLOTS:
    void everySymbolAViewNamesIsInTheTable()
    {
        QMap<QString, QString> named = symbolsNamedInViews();
        // Models hand views symbol names of their own.
        for (const HomeSection section : HomeSection::allCases())
            named.insert(section.symbolName(), QStringLiteral("HomeSection"));
        for (const MultiviewLayout layout : MultiviewLayout::allCases())
            named.insert(layout.symbolName(), QStringLiteral("MultiviewLayout"));
        // Guards the scan itself: if it found no files or matched nothing, the check for missing
        // names would pass with little to look at.
        QVERIFY(named.contains(QStringLiteral("chevron.right")));

        // Collected first and reported together, so one run names every missing symbol.
        QStringList missing;
        for (auto symbol = named.cbegin(); symbol != named.cend(); ++symbol) {
            // The table answers an unknown symbol with an empty path.
            if (SymbolTable::shared().path(symbol.key()).isEmpty())
                missing.append(symbol.key() + QStringLiteral(" (") + symbol.value() + u')');
        }
        QVERIFY2(missing.isEmpty(), qPrintable(missing.join(u',')));
    }

    void everyFileTheTableNamesIsInTheProgramAndDraws()
    {
        const QStringList symbols = SymbolTable::shared().symbols();
        // Guards against an empty table, for which the loop below would check nothing.
        QVERIFY(symbols.contains(QStringLiteral("house.fill")));
        QStringList broken;
        for (const QString &symbol : symbols) {
            const QImage picture = Icon::tinted(symbol, Qt::red, QSize(48, 48));
            bool drawn = false;
            // Both loops stop at the first fully opaque pixel; one is enough to show that the
            // picture is not blank.
            for (int y = 0; y < picture.height() && !drawn; ++y) {
                for (int x = 0; x < picture.width() && !drawn; ++x)
                    drawn = picture.pixelColor(x, y).alpha() == 255;
            }
            // The paths point into the program's resources, which QFile can look up like ordinary
            // files.
            if (!QFile::exists(SymbolTable::shared().path(symbol)) || !drawn)
                broken.append(symbol);
        }
        QVERIFY2(broken.isEmpty(), qPrintable(broken.join(u',')));
    }

    void anIconTakesTheColourItIsGiven_data()
    {
        QTest::addColumn<QColor>("color");
        // Two colours, so that neither a fixed colour nor a leftover one could pass both rows.
        QTest::newRow("orange") << QColor(252, 95, 57);
        QTest::newRow("ink") << QColor(9, 10, 10);
    }

    void anIconTakesTheColourItIsGiven()
    {
        QFETCH(QColor, color);
        const QImage picture = Icon::tinted(QStringLiteral("star.fill"), color, QSize(48, 48));
        QCOMPARE(picture.size(), QSize(48, 48));
        // The middle of the star is covered; a corner is not.
        QCOMPARE(picture.pixelColor(24, 24), color);
        QCOMPARE(picture.pixelColor(0, 0).alpha(), 0);
    }

    void anInnerColourFillsOnlyWhatTheSymbolEncloses()
    {
        const QColor orange(252, 95, 57);
        const QColor ink(9, 10, 10);
        // Without an inner colour the check mark is a hole in the circle and stays transparent.
        const QImage open = Icon::tinted(QStringLiteral("checkmark.circle.fill"), orange, QSize(96, 96));
        const QImage filled = Icon::tinted(QStringLiteral("checkmark.circle.fill"), orange, QSize(96, 96), ink);
        // The left stroke of the check, cut out of the circle; above it, the circle; a corner, outside.
        const QPoint check(36, 56);
        const QPoint circle(48, 20);
        QCOMPARE(open.pixelColor(check).alpha(), 0);
        QCOMPARE(filled.pixelColor(check), ink);
        QCOMPARE(filled.pixelColor(circle), orange);
        QCOMPARE(filled.pixelColor(0, 0).alpha(), 0);
        // A symbol that encloses nothing stays as it is.
        QCOMPARE(Icon::tinted(QStringLiteral("star.fill"), orange, QSize(48, 48), ink),
            Icon::tinted(QStringLiteral("star.fill"), orange, QSize(48, 48)));
    }

    void anIconOnScreenDrawsItsPictureAndFollowsItsColour()
    {
        QQuickWindow window;
        window.resize(64, 64);
        // Declared after the window that holds its parent item, so it is destroyed first.
        Icon icon(window.contentItem());
        // Covers 0 to 47 in both directions of the 64 pixel window: (24, 24) is inside the star
        // and (60, 60) is outside the icon.
        icon.setSize(QSizeF(48, 48));
        icon.setSymbol(QStringLiteral("star.fill"));
        icon.setColor(Qt::red);
        window.show();
        // Grabbing needs a window that is really on screen.
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QTRY_COMPARE(window.grabWindow().pixelColor(24, 24), QColor(Qt::red));
        QCOMPARE(window.grabWindow().pixelColor(60, 60), window.color());

        icon.setColor(Qt::blue);
        // Polled, because a new colour appears only with a later frame.
        QTRY_COMPARE(window.grabWindow().pixelColor(24, 24), QColor(Qt::blue));
        // A symbol the table lacks draws nothing.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("no\\.such\\.symbol")));
        // The warning is announced beforehand, and the test also fails if it does not come.
        icon.setSymbol(QStringLiteral("no.such.symbol"));
        // The star must vanish too, not just fail to be replaced.
        QTRY_COMPARE(window.grabWindow().pixelColor(24, 24), window.color());
    }

    void theTableReadsSymbolAndFilePerLine()
    {
        // The text mixes a comment, an empty line, several spaces with a Windows line end, a line
        // of four words and a plain pair. Only the two lines with exactly two words become
        // entries.
        const SymbolTable table
            = SymbolTable::parse("# comment\n\nhouse.fill    home-fill\r\nbroken line with words\nxmark close\n");
        // The file name gets the resource folder and ".svg" around it, and the carriage return
        // must not end up in it.
        QCOMPARE(table.path(QStringLiteral("house.fill")), QStringLiteral(":/ondivo/icons/home-fill.svg"));
        QCOMPARE(table.path(QStringLiteral("xmark")), QStringLiteral(":/ondivo/icons/close.svg"));
        QCOMPARE(table.path(QStringLiteral("broken")), QString());
        // A comment of two words would otherwise look like an entry for "#".
        QCOMPARE(table.path(QStringLiteral("#")), QString());
    }
};

QTEST_MAIN(SymbolsTest)
#include "SymbolsTest.moc"
