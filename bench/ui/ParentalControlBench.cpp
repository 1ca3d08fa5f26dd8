/*
 * Times how long the parental control takes to answer for 1,000 groups in a row, once locked and
 * once after unlocking. Each run builds its own settings, PIN store and control before the clock
 * starts, so only the questions are timed.
 */
#include "Core/Records/GroupKey.h"
#include "Core/Runtime/Text.h"
#include "UI/Parental/ParentalControl.h"
#include "tests/support/FakePINStore.h"
#include "tests/support/FakeSettingsRepository.h"
#include "tests/support/ManualClock.h"

#include <QGuiApplication>

#include <benchmark/benchmark.h>

// The lock question as a list of groups asks it: once per row at every redraw. A heavy user's
// profile with 1,000 groups of which 200 are locked, and ten other profiles with lists of their
// own in the same settings.

namespace {

const QUuid kProfile = QUuid::fromString(QStringLiteral("6f1c2b1e-0b7d-4c55-9d2a-3b7e1f0a9c02"));
constexpr int kGroups = 1000;
constexpr int kLocked = 200;

QGuiApplication &application()
{
    static int argc = 1;
    static char name[] = "parental_bench";
    static char *argv[] = { name, nullptr };
    static QGuiApplication app(argc, argv);
    return app;
}

QString groupName(int i)
{
    return QStringLiteral("Gruppe %1").arg(i);
}

struct Fixture
{
    // The order of the members matters: the settings are built from the clock, and the control is
    // given a pointer to the settings, so it comes after them and is destroyed before them.
    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();
    std::shared_ptr<FakePINStore> store = std::make_shared<FakePINStore>();
    SettingsModel settings { std::make_shared<FakeSettingsRepository>(), clock, 0.4 };
    std::unique_ptr<ParentalControl> control;
    QStringList names;

    explicit Fixture(bool unlocked)
    {
        store->setPIN(QStringLiteral("4711"));
        settings.update([](AppSettings &s) {
            // With p = 0 the list names the same 200 groups as the measured profile's own, but
            // under another profile's id.
            for (int p = 0; p < 10; ++p) {
                QStringList keys;
                for (int i = 0; i < kLocked; ++i)
                    keys.append(GroupKey::key(GroupArea::live, groupName(i * 5 + p)));
                s.lockedGroups.insert(Text::uuidString(QUuid::createUuid()), keys);
            }
            QStringList own;
            // Every fifth group from 0 to 995, so 200 of the names asked about are listed and 800
            // are not.
            for (int i = 0; i < kLocked; ++i)
                own.append(GroupKey::key(GroupArea::live, groupName(i * 5)));
            own.sort();
            s.lockedGroups.insert(Text::uuidString(kProfile), own);
        });
        control = std::make_unique<ParentalControl>(kProfile, &settings, store, clock);
        // Has to match the PIN stored above, or both cases would measure a locked control.
        if (unlocked)
            control->unlock(QStringLiteral("4711"));
        for (int i = 0; i < kGroups; ++i)
            names.append(groupName(i));
    }
};

void redrawAllGroups(benchmark::State &state)
{
    application();
    Fixture fixture(state.range(0) != 0);
    for (auto _ : state) {
        int locked = 0;
        for (const QString &name : std::as_const(fixture.names))
            locked += fixture.control->isLocked(GroupArea::live, name) ? 1 : 0;
        benchmark::DoNotOptimize(locked);
    }
    // Gives the rate per question, not per redraw: 50 passes count as 50,000 items.
    state.SetItemsProcessed(state.iterations() * kGroups);
}

} // namespace

BENCHMARK(redrawAllGroups)->ArgName("unlocked")->Arg(0)->Arg(1);
