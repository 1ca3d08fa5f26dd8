#pragma once

#include <QAbstractListModel>
#include <QByteArray>
#include <QList>
#include <QString>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

// The one base of every list that a screen shows: rows in order, each known by its id. A new
// list is applied as the removes, moves, inserts and changes that turn the shown rows into it,
// so that a delegate whose row stays keeps its focus and the view its scroll position; only a
// list that shares no id with the shown one (or repeats an id) replaces them in one reset.
//
// Every row has the shared fields; an area's own values follow in `extra`, one per name that
// the subclass gives to the constructor, as roles from ExtraRole on.
class RowList : public QAbstractListModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("A screen model fills its lists.")
    Q_PROPERTY(int count READ count NOTIFY countChanged)

public:
    enum Roles {
        // The row's identity, unique in the list. Named rowID in QML, where "id" is taken.
        IdRole = Qt::UserRole + 1,
        TitleRole,
        SubtitleRole,
        // An image address; empty without one.
        ImageRole,
        // Progress from 0 to 1; 0 without any.
        FractionRole,
        WatchedRole,
        // The first of the subclass's own roles.
        ExtraRole,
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
        // The area's own values, in the order of the names given to the constructor.
        QVariantList extra;

        friend bool operator==(const Row &, const Row &) = default;
    };

    explicit RowList(QList<QByteArray> extraRoleNames = {}, QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QHash<int, QByteArray> roleNames() const override;

    int count() const { return int(m_rows.size()); }
    const QList<Row> &rows() const { return m_rows; }
    // The row with this id, or -1.
    Q_INVOKABLE int indexOf(const QString &id) const;
    // Views hear only of what differs from the shown rows.
    void setRows(QList<Row> rows);

Q_SIGNALS:
    void countChanged();

private:
    void removeMissing(const QSet<QString> &kept);
    void moveInto(const QList<Row> &order);
    void insertAndChange(QList<Row> rows);
    void changeRange(int first, int last, const QList<int> &roles);

    const QList<QByteArray> m_extraRoleNames;
    QList<Row> m_rows;
};
