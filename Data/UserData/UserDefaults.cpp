/*
 * Reads and writes text values through a QSettings opened for each call, either the application's
 * own settings or, with a path, an INI file.
 */
#include "Data/UserData/UserDefaults.h"

std::unique_ptr<QSettings> UserDefaults::open() const
{
    if (m_path.isEmpty())
        return std::make_unique<QSettings>();
    return std::make_unique<QSettings>(m_path, QSettings::IniFormat);
}

QString UserDefaults::text(const QString &key) const
{
    const QVariant value = open()->value(key);
    // A missing key or a value of another type reads as a null string.
    return value.typeId() == QMetaType::QString ? value.toString() : QString();
}

void UserDefaults::setText(const QString &key, const QString &value) const
{
    const std::unique_ptr<QSettings> settings = open();
    settings->setValue(key, value);
    settings->sync();
}

void UserDefaults::remove(const QString &key) const
{
    const std::unique_ptr<QSettings> settings = open();
    settings->remove(key);
    settings->sync();
}
