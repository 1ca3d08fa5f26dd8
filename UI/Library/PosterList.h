#pragma once

#include "Core/Records/VODItem.h"
#include "Core/Records/WatchProgress.h"

#include <QAbstractListModel>
#include <QList>
#include <QString>
#include <QtQml/qqmlregistration.h>

// A row of poster cards: library items, or titles to continue with their progress. Its model
// fills it; views read it only.
class PosterList : public QAbstractListModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("A screen model fills its poster rows.")

public:
    enum Roles {
        // VODItem::id, or the progress target's key.
        IdRole = Qt::UserRole + 1,
        TitleRole,
        // The fact line of an item, the subtitle of an episode.
        SubtitleRole,
        ImageRole,
        // 0 … 1; 0 for an item without progress.
        FractionRole,
        WatchedRole,
    };
    Q_ENUM(Roles)

    struct Row
    {
        QString id;
        QString title;
        QString subtitle;
        QString image;
        double fraction = 0;
        bool watched = false;

        friend bool operator==(const Row &, const Row &) = default;
    };

    static Row itemRow(const VODItem &item);
    static Row progressRow(const WatchProgress &progress);

    explicit PosterList(QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QHash<int, QByteArray> roleNames() const override;

    const QList<Row> &rows() const { return m_rows; }
    // Views hear of a new list only when it differs from the shown one.
    void setRows(const QList<Row> &rows);
    void setItems(const QList<VODItem> &items);
    void setProgress(const QList<WatchProgress> &progress);

private:
    QList<Row> m_rows;
};
