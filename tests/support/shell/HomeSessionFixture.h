#pragma once

#include "Core/Records/Profile.h"
#include "Core/Runtime/Url.h"
#include "UI/App/ProfileSession.h"
#include "UI/Shared/ViewClock.h"
#include "tests/support/ManualClock.h"
#include "tests/support/shell/ShellFixture.h"

#include <functional>
#include <memory>
#include <optional>

// One profile's session over fake stores as the start and library pages see it: with `filled`,
// channels in five groups with guide data, four favourites, two folders, a last channel, four
// titles to continue and new movies and series; otherwise a profile that has just signed in.
// Pictures come from `artwork` (a name such as "logo/srf-info" or "poster/movie-3"), none
// without it. The models are loaded once; nothing plays.
class HomeSessionFixture
{
public:
    using Artwork = std::function<std::optional<Url>(const QString &name)>;

    explicit HomeSessionFixture(bool filled, std::shared_ptr<ManualClock> clock = nullptr, Artwork artwork = nullptr);
    ~HomeSessionFixture();

    // The page's properties: the session's models, the settings, "now" and the page's kind.
    QVariantMap pageProperties(bool isLibrary) const;

    std::shared_ptr<ManualClock> clock;
    std::unique_ptr<ShellFixture> shell;
    std::unique_ptr<ProfileSession> session;
    std::unique_ptr<ViewClock> now;
};
