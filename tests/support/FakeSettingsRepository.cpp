/*
 * Round-trips settings through compact JSON, so each load parses the stored record afresh and
 * gives default settings when there is none.
 */
#include "tests/support/FakeSettingsRepository.h"

#include "Core/Runtime/Json.h"

QCoro::Task<AppSettings> FakeSettingsRepository::loadSettings()
{
    if (m_failure)
        std::rethrow_exception(m_failure);
    if (!storedRecord)
        co_return AppSettings();
    co_return AppSettings::readJson(Json::ObjectReader(Json::parseObject(*storedRecord)));
}

QCoro::Task<> FakeSettingsRepository::saveSettings(AppSettings settings)
{
    if (m_failure)
        std::rethrow_exception(m_failure);
    Json::ObjectWriter writer;
    settings.writeJson(writer);
    storedRecord = Json::serialize(writer.object(), Json::Format::compact);
    // Reached only after the record is replaced, so failed saves are not counted.
    ++saves;
    co_return;
}
