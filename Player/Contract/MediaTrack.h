#pragma once

#include <QList>
#include <QMetaType>
#include <QObject>
#include <QString>

// One audio or subtitle track of the media an engine plays now. The id is the engine's own:
// what selectAudio and selectSubtitle take. The selection is part of the value, so a list whose
// selection moved is a different list and its observers see a change.
class MediaTrack
{
    Q_GADGET
    Q_PROPERTY(int id READ id CONSTANT)
    Q_PROPERTY(QString name READ name CONSTANT)
    Q_PROPERTY(bool isSelected READ isSelected CONSTANT)

public:
    MediaTrack() = default;
    MediaTrack(int id, QString name, bool isSelected)
        : m_id(id)
        , m_name(std::move(name))
        , m_isSelected(isSelected)
    { }

    int id() const { return m_id; }
    const QString &name() const { return m_name; }
    bool isSelected() const { return m_isSelected; }

    friend bool operator==(const MediaTrack &, const MediaTrack &) = default;

private:
    int m_id = 0;
    QString m_name;
    bool m_isSelected = false;
};

size_t qHash(const MediaTrack &track, size_t seed = 0) noexcept;

Q_DECLARE_METATYPE(MediaTrack)
