#pragma once

#include <QAbstractListModel>
#include <QList>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <optional>

// The shown entries of one area of the search results, in the order of the search model's list.
// The search model fills it; views read it only.
class SearchResultList : public QAbstractListModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The search model fills its result lists.")

public:
    enum Roles {
        // The entry's identity: a channel id, VODItem::id, or SearchProgrammeResult::id.
        IdRole = Qt::UserRole + 1,
        // Channel name, item name or programme title.
        TitleRole,
        // Year and rating of an item, the channel's name of a programme; empty otherwise.
        SubtitleRole,
        // Logo or poster address; empty without one.
        ImageRole,
        // The group the entry is listed under (for a programme, its channel's group).
        GroupRole,
        // Start and stop of a programme in seconds since 1970, shifted by the guide offset;
        // undefined for the other areas.
        StartRole,
        StopRole,
    };
    Q_ENUM(Roles)

    struct Row
    {
        QString id;
        QString title;
        QString subtitle;
        QString image;
        QString group;
        std::optional<double> start;
        std::optional<double> stop;

        friend bool operator==(const Row &, const Row &) = default;
    };

    explicit SearchResultList(QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QHash<int, QByteArray> roleNames() const override;

    const QList<Row> &rows() const { return m_rows; }
    // Views hear of a new list only when it differs from the shown one.
    void setRows(const QList<Row> &rows);

private:
    QList<Row> m_rows;
};
