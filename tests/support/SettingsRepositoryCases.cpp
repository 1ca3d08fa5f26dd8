/*
 * Checks that a repository gives default settings until something is saved, and that a save
 * replaces the whole record. Each case starts from a repository of its own.
 */
#include "tests/support/SettingsRepositoryCases.h"

#include "Core/Runtime/Text.h"
#include "tests/support/ContractCaseSupport.h"
#include "tests/support/TaskWaiting.h"

#include <QtTest>

using namespace ContractCaseSupport;

void SettingsRepositoryCases::defaultsUntilSaved()
{
    const auto repository = makeRepository();
    QCOMPARE(awaitTask(repository->loadSettings()), AppSettings());
}

void SettingsRepositoryCases::saveReplacesTheRecord()
{
    const auto repository = makeRepository();
    AppSettings changed;
    changed.epgOffsetMinutes = -90;
    changed.timeZoneID = QStringLiteral("Europe/Zurich");
    changed.bufferSeconds = 8;
    changed.autoRefresh = false;
    changed.lockedGroups.insert(
        Text::uuidString(kProfile), { QStringLiteral("live:Erwachsene"), QStringLiteral("movie:Horror") });
    // Moves the first entry to the end, so A, B, C becomes B, C, A, and a store that loses the
    // order fails the comparison. This needs a default order of at least two entries to change
    // anything.
    changed.homeOrder.move(0, changed.homeOrder.size() - 1);
    awaitTask(repository->saveSettings(changed));
    QCOMPARE(awaitTask(repository->loadSettings()), changed);

    // Replaced as a whole: what the new record leaves at its default is the default again.
    AppSettings other;
    other.showsChannelNames = false;
    awaitTask(repository->saveSettings(other));
    QCOMPARE(awaitTask(repository->loadSettings()), other);
}
