/*
 * Turns a dropped text into a row move in two steps: droppedID() takes the id out and checks it,
 * then move() looks up both ids in the list as it stands at that moment.
 */
#include "UI/Shared/DragReorder.h"

DragReorder::DragReorder(QObject *parent)
    : QObject(parent)
{ }

void DragReorder::setPrefix(const QString &prefix)
{
    if (m_prefix == prefix)
        return;
    m_prefix = prefix;
    Q_EMIT prefixChanged();
}

void DragReorder::setIds(const QStringList &ids)
{
    if (m_ids == ids)
        return;
    m_ids = ids;
    Q_EMIT idsChanged();
}

QString DragReorder::droppedID(const QString &text, const QString &targetID) const
{
    const std::optional<QString> id = identifier(text, m_prefix);
    if (!id || *id == targetID || !m_ids.contains(*id))
        return {};
    return *id;
}

QVariantList DragReorder::move(const QString &draggedID, const QString &targetID) const
{
    const std::optional<Move> move = dropMove(m_ids, draggedID, targetID);
    if (!move)
        return {};
    return { move->source, move->destination };
}

std::optional<QString> DragReorder::identifier(const QString &text, const QString &prefix)
{
    // An empty prefix is refused because every text begins with it, so any dropped text would pass
    // as an id.
    if (prefix.isEmpty() || !text.startsWith(prefix))
        return std::nullopt;
    return text.mid(prefix.size());
}

std::optional<DragReorder::Move> DragReorder::dropMove(
    const QStringList &ids, const QString &dragged, const QString &target)
{
    const qsizetype from = ids.indexOf(dragged);
    const qsizetype to = ids.indexOf(target);
    if (from < 0 || to < 0 || from == to)
        return std::nullopt;
    // In A B C D, dragging A onto C gives 0 and 3, making B C A D; dragging D onto B gives 3 and
    // 1, making A D B C.
    return Move { int(from), int(from < to ? to + 1 : to) };
}
