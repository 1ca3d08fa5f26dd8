#pragma once

#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

class SettingsModel;

// The pickers of the settings pages over one settings model: the titles of each picker's rows
// and the row of the stored value, and the choice of a row, written to the model (which saves it
// after its quiet period). The rows follow the stored value, so a value that no list holds shows
// as a row of its own.
class SettingsPickers : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(SettingsModel *settings READ settings WRITE setSettings NOTIFY settingsChanged)
    Q_PROPERTY(QList<QString> tileSizeTitles READ tileSizeTitles CONSTANT)
    Q_PROPERTY(int tileSizeIndex READ tileSizeIndex NOTIFY choicesChanged)
    Q_PROPERTY(QList<QString> aspectTitles READ aspectTitles CONSTANT)
    Q_PROPERTY(int aspectIndex READ aspectIndex NOTIFY choicesChanged)
    Q_PROPERTY(QList<QString> bufferTitles READ bufferTitles NOTIFY choicesChanged)
    Q_PROPERTY(int bufferIndex READ bufferIndex NOTIFY choicesChanged)
    // "Kanal 1", "Zuletzt gesehener Kanal".
    Q_PROPERTY(QList<QString> startTitles READ startTitles CONSTANT)
    Q_PROPERTY(int startIndex READ startIndex NOTIFY choicesChanged)
    Q_PROPERTY(QList<QString> offsetTitles READ offsetTitles NOTIFY choicesChanged)
    Q_PROPERTY(int offsetIndex READ offsetIndex NOTIFY choicesChanged)
    // The device's zone first, then the zones.
    Q_PROPERTY(QList<QString> timeZoneTitles READ timeZoneTitles NOTIFY choicesChanged)
    Q_PROPERTY(int timeZoneIndex READ timeZoneIndex NOTIFY choicesChanged)
    Q_PROPERTY(QString languageName READ languageName CONSTANT)

public:
    explicit SettingsPickers(QObject *parent = nullptr);

    SettingsModel *settings() const { return m_settings; }
    void setSettings(SettingsModel *settings);

    QStringList tileSizeTitles() const;
    int tileSizeIndex() const;
    QStringList aspectTitles() const;
    int aspectIndex() const;
    QStringList bufferTitles() const;
    int bufferIndex() const;
    QStringList startTitles() const;
    int startIndex() const;
    QStringList offsetTitles() const;
    int offsetIndex() const;
    QStringList timeZoneTitles() const;
    int timeZoneIndex() const;
    QString languageName() const;

    // A row outside the list does nothing.
    Q_INVOKABLE void chooseTileSize(int index);
    Q_INVOKABLE void chooseAspect(int index);
    Q_INVOKABLE void chooseBuffer(int index);
    Q_INVOKABLE void chooseStart(int index);
    Q_INVOKABLE void chooseOffset(int index);
    // The device's row stores no zone.
    Q_INVOKABLE void chooseTimeZone(int index);

Q_SIGNALS:
    void settingsChanged();
    void choicesChanged();

private:
    QPointer<SettingsModel> m_settings;
    QMetaObject::Connection m_following;
};
