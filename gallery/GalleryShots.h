#pragma once

#include "UI/Shared/ViewClock.h"
#include "tests/support/LoopbackHttpServer.h"
#include "tests/support/ManualClock.h"

#include <QList>
#include <QObject>
#include <QSize>
#include <QString>
#include <QVariantMap>

#include <functional>
#include <memory>

class ScreenScene;

// What every shot may draw on: a clock standing at a fixed instant and a loopback server for
// pictures, so that shots come out the same on every run and never reach the network.
struct GalleryFixtures
{
    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>(Instant(1'735'732'800));
    ViewClock now { clock };
    LoopbackHttpServer server;
    // Owns what shots make once for the whole run (a root object with its models, engines) until
    // the gallery ends; goes before the server.
    QObject keeper;
};

// One named shot: a component of the gallery's module, the properties (models) it is made
// with, and what is done to the scene before the picture is taken (hover, focus).
struct GalleryShot
{
    QString name;
    QString type;
    std::function<QVariantMap(GalleryFixtures &)> properties;
    std::function<void(ScreenScene &)> prepare;
    // The window sizes beside the two every shot is rendered at.
    QList<QSize> extraSizes = {};
};

// Every shot of the gallery, in the order they are rendered. Each screen adds its shots here.
QList<GalleryShot> galleryShots();
// The live tab's shots.
QList<GalleryShot> liveShots();

// The favourites and folders page, the folder editor and the list editor.
QList<GalleryShot> organizationShots();

// The start and library pages.
QList<GalleryShot> homeShots();

// The library pages (browser, locked group, movie and series pages) and the search tab.
QList<GalleryShot> libraryShots();

// The programme guide, its programme sheet and the channel-number page (GuideShots.cpp).
QList<GalleryShot> guideShots();

// The movie player and the multiview with its tiles and picker.
QList<GalleryShot> playerScreenShots();

// The settings sheet: its hub, the backup page and its runs, the confirmations, the about page.
QList<GalleryShot> settingsShots();

// The settings pages, each alone in a frame of the settings sheet's size.
QList<GalleryShot> settingsPagesShots();
