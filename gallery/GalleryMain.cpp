// Usage: ondivo_gallery --output <folder> [shot name …]
//
// Renders every shot (or the named ones) at 1280×720 and 1920×1080, and at the sizes it names, in
// the light and the dark appearance into <folder>/<name>-<width>x<height>-<appearance>.png.
// scripts/screenshots runs it under a virtual X server.

#include "gallery/GalleryShots.h"
#include "tests/support/screens/ScreenScene.h"

#include <QCommandLineParser>
#include <QDir>
#include <QGuiApplication>
#include <QLocale>
#include <QStyleHints>

#include <cstdio>

int main(int argc, char *argv[])
{
    QGuiApplication application(argc, argv);
    // As the program: dates, times and numbers the Swiss German way, whatever the machine says.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Switzerland));
    // A blinking text cursor would make a shot depend on the moment it is taken.
    QGuiApplication::styleHints()->setCursorFlashTime(0);

    QCommandLineParser parser;
    parser.addOption({ QStringLiteral("output"), QStringLiteral("Folder of the pictures."), QStringLiteral("folder") });
    parser.addPositionalArgument(QStringLiteral("shots"), QStringLiteral("Names of the shots; all when none."));
    parser.process(application);
    const QString output = parser.value(QStringLiteral("output"));
    if (output.isEmpty() || !QDir().mkpath(output)) {
        std::fprintf(stderr, "ondivo_gallery: --output <folder> is needed\n");
        return 2;
    }

    const QStringList wanted = parser.positionalArguments();
    QList<GalleryShot> shots = galleryShots();
    for (const QString &name : wanted) {
        if (std::none_of(shots.cbegin(), shots.cend(), [&](const GalleryShot &shot) { return shot.name == name; })) {
            std::fprintf(stderr, "ondivo_gallery: no shot named %s\n", qPrintable(name));
            return 2;
        }
    }

    GalleryFixtures fixtures;
    if (!fixtures.server.listen()) {
        std::fprintf(stderr, "ondivo_gallery: the loopback server did not start\n");
        return 1;
    }
    int failures = 0;
    for (const GalleryShot &shot : shots) {
        if (!wanted.isEmpty() && !wanted.contains(shot.name))
            continue;
        QList<QSize> sizes { QSize(1280, 720), QSize(1920, 1080) };
        sizes += shot.extraSizes;
        for (const QSize size : sizes) {
            for (const AppearanceMode appearance : { AppearanceMode::light, AppearanceMode::dark }) {
                ScreenScene scene(size);
                scene.setAppearance(appearance);
                if (!scene.load(QStringLiteral("Ondivo.Gallery"), shot.type, shot.properties(fixtures))) {
                    std::fprintf(stderr, "%s: %s\n", qPrintable(shot.name), qPrintable(scene.errors()));
                    ++failures;
                    continue;
                }
                shot.prepare(scene);
                // Animations of focus and hover end within half a second.
                ScreenScene::waitFor([] { return false; }, 600);
                const QString file = QStringLiteral("%1/%2-%3x%4-%5.png")
                                         .arg(output, shot.name)
                                         .arg(size.width())
                                         .arg(size.height())
                                         .arg(appearance.rawValue());
                if (!scene.grab().save(file)) {
                    std::fprintf(stderr, "%s: could not write %s\n", qPrintable(shot.name), qPrintable(file));
                    ++failures;
                    continue;
                }
                std::printf("%s\n", qPrintable(file));
            }
        }
    }
    return failures == 0 ? 0 : 1;
}
