#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <optional>

// The rules of reordering a list or a row by dragging its items, shared by every view that
// reorders: what a dragged item carries, which drops count, and the move a drop makes.
//
// A dragged item carries plain text: `prefix` immediately followed by its id. A drop counts only
// when its text begins with exactly that prefix, the id after it names an item of `ids` (the
// list as shown, so a drop from another program or another list changes nothing) and it is not
// the item dropped on. Such a drop puts the dragged item in the target's place; the items between
// them shift one place towards the dragged item's old place.
//
// A move is reported as a list row move: `source` is the dragged item's index in `ids`, and
// `destination` is the index, counted in the list before the move, in front of which it goes
// (the list's length for the end): the target's index plus one when dragging towards the end,
// else the target's index. OrganizationModel's move operations take these offsets unchanged.
class DragReorder : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString prefix READ prefix WRITE setPrefix NOTIFY prefixChanged)
    Q_PROPERTY(QStringList ids READ ids WRITE setIds NOTIFY idsChanged)

public:
    struct Move
    {
        int source;
        int destination;
        friend bool operator==(const Move &, const Move &) = default;
    };

    // The prefix of a dragged channel: a channel tile carries it followed by the channel's id.
    static QString channelPrefix() { return QStringLiteral("ch.zuvo.ondivo.channel:"); }

    explicit DragReorder(QObject *parent = nullptr);

    QString prefix() const { return m_prefix; }
    void setPrefix(const QString &prefix);
    QStringList ids() const { return m_ids; }
    void setIds(const QStringList &ids);

    // The text an item carries while dragged.
    Q_INVOKABLE QString payload(const QString &id) const { return m_prefix + id; }
    // The dragged id of a dropped text, when the drop counts on the target; empty otherwise.
    Q_INVOKABLE QString droppedID(const QString &text, const QString &targetID) const;
    // The move of a drop as [source, destination]; empty when the drop changes nothing.
    Q_INVOKABLE QVariantList move(const QString &draggedID, const QString &targetID) const;

    static std::optional<QString> identifier(const QString &text, const QString &prefix);
    static std::optional<Move> dropMove(const QStringList &ids, const QString &dragged, const QString &target);

Q_SIGNALS:
    void prefixChanged();
    void idsChanged();

private:
    QString m_prefix = channelPrefix();
    QStringList m_ids;
};
