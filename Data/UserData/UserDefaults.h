#pragma once

#include <QSettings>
#include <QString>

#include <memory>

// The per-user key-value store that outlives a launch: the program's own native settings, or a
// file of its own for tests and tools. Each use opens its own QSettings, so the value can be
// copied to and used from any thread; every write is flushed at once so that the next process
// reads it.
class UserDefaults
{
public:
    // The program's settings (organisation and application name of the process).
    static UserDefaults standard() { return UserDefaults(QString()); }
    static UserDefaults inFile(QString path) { return UserDefaults(std::move(path)); }

    std::unique_ptr<QSettings> open() const;

    QString text(const QString &key) const;
    void setText(const QString &key, const QString &value) const;
    void remove(const QString &key) const;

private:
    explicit UserDefaults(QString path)
        : m_path(std::move(path))
    { }

    QString m_path;
};
