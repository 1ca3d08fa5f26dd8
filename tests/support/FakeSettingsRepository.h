#pragma once

#include "Core/Contracts/SettingsRepository.h"

#include <QByteArray>

#include <exception>
#include <optional>

// The settings record in memory, kept as the JSON the real store keeps, so that a test can put in
// an old, partial or broken record and see it read by the same tolerant rules.
class FakeSettingsRepository : public SettingsRepository
{
public:
    // The stored record; nothing until the first save.
    std::optional<QByteArray> storedRecord;
    int saves = 0;

    QCoro::Task<AppSettings> loadSettings() override;
    QCoro::Task<> saveSettings(AppSettings settings) override;

    // Every later operation fails with this until it is cleared with nullptr.
    void failWith(std::exception_ptr failure) { m_failure = std::move(failure); }

private:
    std::exception_ptr m_failure;
};
