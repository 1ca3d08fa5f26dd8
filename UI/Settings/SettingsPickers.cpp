/*
 * Translates between picker rows and the values of the settings model. Titles and rows are
 * computed on every call and nothing is cached, so a chooser builds its list again, from the same
 * function and stored value as the titles, before it turns a row into a value. The write goes
 * through a setter of the model, whose settingsChanged comes back as choicesChanged and has the
 * bound rows read again. Without a model the row is -1 and a choice does nothing.
 */
#include "UI/Settings/SettingsPickers.h"

#include "Core/Runtime/Text.h"
#include "UI/Settings/SettingsChoices.h"
#include "UI/Settings/SettingsModel.h"

#include <QTimeZone>

namespace {

template <class Enumeration> QStringList caseTitles()
{
    QStringList titles;
    for (const Enumeration value : Enumeration::allCases())
        titles.append(value.title());
    return titles;
}

// The position in allCases() is the row, because caseTitles() lists its titles in that same order;
// a value outside the list gives -1.
template <class Enumeration> int caseIndex(Enumeration current)
{
    return int(Enumeration::allCases().indexOf(current));
}

// Guards the at() calls of the choosers, which require an index inside the list; -1, the row
// without a selection, is refused too.
template <class Value> bool holds(const QList<Value> &list, int index)
{
    return index >= 0 && index < list.size();
}

} // namespace

SettingsPickers::SettingsPickers(QObject *parent)
    : QObject(parent)
{ }

void SettingsPickers::setSettings(SettingsModel *settings)
{
    if (m_settings == settings)
        return;
    // The old connection has to go before its handle is overwritten, or changes of the former
    // model would still be passed on.
    disconnect(m_following);
    m_settings = settings;
    if (settings)
        m_following = connect(settings, &SettingsModel::settingsChanged, this, &SettingsPickers::choicesChanged);
    Q_EMIT settingsChanged();
    // Another model can hold other values, so the rows are read again now and not only at its
    // first change.
    Q_EMIT choicesChanged();
}

QStringList SettingsPickers::tileSizeTitles() const
{
    return caseTitles<TileSize>();
}

int SettingsPickers::tileSizeIndex() const
{
    return m_settings ? caseIndex(TileSize(m_settings->tileSize())) : -1;
}

QStringList SettingsPickers::aspectTitles() const
{
    return caseTitles<AspectMode>();
}

int SettingsPickers::aspectIndex() const
{
    return m_settings ? caseIndex(AspectMode(m_settings->aspect())) : -1;
}

QStringList SettingsPickers::bufferTitles() const
{
    QStringList titles;
    if (m_settings) {
        for (const double seconds : SettingsChoices::bufferChoices(m_settings->bufferSeconds()))
            titles.append(SettingsChoices::bufferLabel(seconds));
    }
    return titles;
}

int SettingsPickers::bufferIndex() const
{
    if (!m_settings)
        return -1;
    // The stored value shapes the list and is then looked up in it by exact comparison of doubles,
    // with no rounding.
    return int(SettingsChoices::bufferChoices(m_settings->bufferSeconds()).indexOf(m_settings->bufferSeconds()));
}

QStringList SettingsPickers::startTitles() const
{
    return { QStringLiteral("Kanal 1"), QStringLiteral("Zuletzt gesehener Kanal") };
}

int SettingsPickers::startIndex() const
{
    // Follows the order of startTitles(); chooseStart() maps the same two rows back.
    return m_settings ? (m_settings->resumeLastChannelOnLaunch() ? 1 : 0) : -1;
}

QStringList SettingsPickers::offsetTitles() const
{
    QStringList titles;
    if (m_settings) {
        for (const int minutes : SettingsChoices::offsetChoices(m_settings->epgOffsetMinutes()))
            titles.append(SettingsChoices::offsetLabel(minutes));
    }
    return titles;
}

int SettingsPickers::offsetIndex() const
{
    if (!m_settings)
        return -1;
    return int(SettingsChoices::offsetChoices(m_settings->epgOffsetMinutes()).indexOf(m_settings->epgOffsetMinutes()));
}

QStringList SettingsPickers::timeZoneTitles() const
{
    // The device's row is there even without a model, and it moves each zone one row down.
    QStringList titles { SettingsChoices::deviceTimeZoneTitle(Text::fromUtf8(QTimeZone::systemTimeZoneId())) };
    if (m_settings) {
        for (const QString &zone : SettingsChoices::timeZoneChoices(m_settings->timeZoneID()))
            titles.append(SettingsChoices::timeZoneTitle(zone));
    }
    return titles;
}

int SettingsPickers::timeZoneIndex() const
{
    if (!m_settings)
        return -1;
    const QString current = m_settings->timeZoneID();
    if (current.isEmpty())
        return 0;
    // Row 0 is the device's, so the zone at position 2 of the choices is row 3.
    return 1 + int(SettingsChoices::timeZoneChoices(current).indexOf(current));
}

QString SettingsPickers::languageName() const
{
    return SettingsChoices::languageName(SettingsChoices::preferredLocalizations(), QLocale());
}

void SettingsPickers::chooseTileSize(int index)
{
    const QList<TileSize> cases = TileSize::allCases();
    if (m_settings && holds(cases, index))
        m_settings->setTileSize(cases.at(index).value());
}

void SettingsPickers::chooseAspect(int index)
{
    const QList<AspectMode> cases = AspectMode::allCases();
    if (m_settings && holds(cases, index))
        m_settings->setAspect(cases.at(index).value());
}

void SettingsPickers::chooseBuffer(int index)
{
    if (!m_settings)
        return;
    // Built before the write, while the model still holds the value the shown rows came from; a
    // row number has a meaning only in that list.
    const QList<double> choices = SettingsChoices::bufferChoices(m_settings->bufferSeconds());
    if (holds(choices, index))
        m_settings->setBufferSeconds(choices.at(index));
}

void SettingsPickers::chooseStart(int index)
{
    if (m_settings && (index == 0 || index == 1))
        m_settings->setResumeLastChannelOnLaunch(index == 1);
}

void SettingsPickers::chooseOffset(int index)
{
    if (!m_settings)
        return;
    const QList<int> choices = SettingsChoices::offsetChoices(m_settings->epgOffsetMinutes());
    if (holds(choices, index))
        m_settings->setEpgOffsetMinutes(choices.at(index));
}

void SettingsPickers::chooseTimeZone(int index)
{
    if (!m_settings)
        return;
    // The empty text is what timeZoneIndex() reads back as row 0.
    if (index == 0) {
        m_settings->setTimeZoneID(QString());
        return;
    }
    const QStringList choices = SettingsChoices::timeZoneChoices(m_settings->timeZoneID());
    // Undoes the shift of timeZoneIndex(): row 3 is position 2, and a row of -1 becomes -2 and is
    // refused.
    if (holds(choices, index - 1))
        m_settings->setTimeZoneID(choices.at(index - 1));
}
