#pragma once

#include "Core/Records/Episode.h"

#include <QAbstractListModel>
#include <QList>
#include <QtQml/qqmlregistration.h>

// The episodes of the chosen season on the series page, with their watch state. The series model
// fills it; views read it only.
class EpisodeList : public QAbstractListModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The series model fills its episode list.")

public:
    enum Roles {
        IdRole = Qt::UserRole + 1,
        TitleRole,
        EpisodeNumberRole,
        PlotRole,
        // Seconds; undefined when the source names none.
        DurationRole,
        ImageRole,
        WatchedRole,
        // 0 … 1.
        FractionRole,
    };
    Q_ENUM(Roles)

    struct Row
    {
        Episode episode;
        bool watched = false;
        double fraction = 0;

        friend bool operator==(const Row &, const Row &) = default;
    };

    explicit EpisodeList(QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QHash<int, QByteArray> roleNames() const override;

    const QList<Row> &rows() const { return m_rows; }
    // Rows of the same episodes in the same order change in place; any other list replaces them.
    void setRows(const QList<Row> &rows);

private:
    QList<Row> m_rows;
};
