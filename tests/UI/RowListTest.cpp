/*
 * Checks which model signals RowList sends when one list of rows replaces another: inserts,
 * removes, moves and data changes, or a single reset. Lists are written as short strings that
 * rowsOf() turns into rows, and a table gives the expected number of signals of each kind. A
 * QAbstractItemModelTester follows the model meanwhile and reports signals that do not fit its
 * contents. A separate test looks at the roles a change names.
 */
#include "UI/Shared/RowList.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QtTest>

namespace {

// "a b c" is three rows with ids a, b, c; "b=x" gives row b the title x (else its id).
QList<RowList::Row> rowsOf(const QString &text)
{
    QList<RowList::Row> rows;
    // Skipping empty parts makes "" a list without rows, not one row with an empty id. The cases
    // from and to empty rely on it.
    for (const QString &word : text.split(u' ', Qt::SkipEmptyParts)) {
        RowList::Row row;
        const qsizetype equals = word.indexOf(u'=');
        row.id = equals < 0 ? word : word.left(equals);
        row.title = equals < 0 ? word : word.mid(equals + 1);
        // One value for the one extra role the list is built with. It follows from the id, so a
        // new title leaves it unchanged.
        row.extra = { row.id.size() };
        rows.append(row);
    }
    return rows;
}

} // namespace

class RowListTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void aNewListArrivesAsTheChangesThatLeadToIt_data()
    {
        QTest::addColumn<QString>("before");
        QTest::addColumn<QString>("after");
        QTest::addColumn<int>("resets");
        QTest::addColumn<int>("inserts");
        QTest::addColumn<int>("removes");
        QTest::addColumn<int>("moves");
        QTest::addColumn<int>("changes");
        QTest::newRow("same list") << "a b c"
                                   << "a b c" << 0 << 0 << 0 << 0 << 0;
        QTest::newRow("insert in the middle") << "a b c"
                                              << "a x b c" << 0 << 1 << 0 << 0 << 0;
        // The numbers count signals, not rows: x and y are neighbours and arrive in one insert.
        QTest::newRow("insert a run at the end") << "a b"
                                                 << "a b x y" << 0 << 1 << 0 << 0 << 0;
        QTest::newRow("insert at the start and the end") << "a b"
                                                         << "x a b y" << 0 << 2 << 0 << 0 << 0;
        QTest::newRow("remove one") << "a b c"
                                    << "a c" << 0 << 0 << 1 << 0 << 0;
        // b and d have c between them, so they cannot go in one remove.
        QTest::newRow("remove two runs") << "a b c d e"
                                         << "a c e" << 0 << 0 << 2 << 0 << 0;
        // Moving a alone does it, where shifting b, c and d would take three moves.
        QTest::newRow("first to last") << "a b c d"
                                       << "b c d a" << 0 << 0 << 0 << 1 << 0;
        QTest::newRow("last to first") << "a b c d"
                                       << "d a b c" << 0 << 0 << 0 << 1 << 0;
        QTest::newRow("one step down") << "a b c d"
                                       << "a c b d" << 0 << 0 << 0 << 1 << 0;
        // One row can stay put while the other three move around it.
        QTest::newRow("reversed") << "a b c d"
                                  << "d c b a" << 0 << 0 << 0 << 3 << 0;
        QTest::newRow("change one") << "a b c"
                                    << "a b=x c" << 0 << 0 << 0 << 0 << 1;
        // A single signal spans rows 1 to 2.
        QTest::newRow("change two neighbours at once") << "a b c"
                                                       << "a b=x c=y" << 0 << 0 << 0 << 0 << 1;
        QTest::newRow("change all") << "a b c"
                                    << "a=1 b=2 c=3" << 0 << 0 << 0 << 0 << 1;
        // b goes, d moves to the front, x comes in before c, and d gets the title z. a and c keep
        // their order and need no signal.
        QTest::newRow("move, insert, remove and change") << "a b c d"
                                                         << "d=z a x c" << 0 << 1 << 1 << 1 << 1;
        QTest::newRow("nothing in common") << "a b"
                                           << "x y z" << 1 << 0 << 0 << 0 << 0;
        QTest::newRow("from empty") << ""
                                    << "a b" << 1 << 0 << 0 << 0 << 0;
        QTest::newRow("to empty") << "a b"
                                  << "" << 1 << 0 << 0 << 0 << 0;
        // With a in the list twice, an id no longer tells which row is meant, so a reset is
        // expected although a and b are in both lists.
        QTest::newRow("a repeated id") << "a b"
                                       << "a b a" << 1 << 0 << 0 << 0 << 0;
    }

    void aNewListArrivesAsTheChangesThatLeadToIt()
    {
        QFETCH(QString, before);
        QFETCH(QString, after);
        QFETCH(int, resets);
        QFETCH(int, inserts);
        QFETCH(int, removes);
        QFETCH(int, moves);
        QFETCH(int, changes);

        RowList list({ "length" });
        QAbstractItemModelTester tester(&list, QAbstractItemModelTester::FailureReportingMode::QtTest);
        // Filled before the spies are attached, so that they count the second setRows() alone.
        list.setRows(rowsOf(before));
        QSignalSpy reset(&list, &QAbstractItemModel::modelReset);
        QSignalSpy inserted(&list, &QAbstractItemModel::rowsInserted);
        QSignalSpy removed(&list, &QAbstractItemModel::rowsRemoved);
        QSignalSpy moved(&list, &QAbstractItemModel::rowsMoved);
        QSignalSpy changed(&list, &QAbstractItemModel::dataChanged);
        QSignalSpy counted(&list, &RowList::countChanged);

        list.setRows(rowsOf(after));

        QCOMPARE(list.rows(), rowsOf(after));
        QCOMPARE(reset.size(), resets);
        QCOMPARE(inserted.size(), inserts);
        QCOMPARE(removed.size(), removes);
        QCOMPARE(moved.size(), moves);
        QCOMPARE(changed.size(), changes);
        // The sizes decide, not the kind of change: "x a b y" grows by two inserts and is told
        // once, while the mixed case stays at four rows and is not told.
        QCOMPARE(counted.size(), rowsOf(before).size() == rowsOf(after).size() ? 0 : 1);
        // Reads through data() as a view does, since rows() could be right while a role returns
        // the wrong field.
        for (int index = 0; index < list.count(); ++index) {
            const QModelIndex at = list.index(index);
            QCOMPARE(at.data(RowList::IdRole).toString(), list.rows().at(index).id);
            QCOMPARE(at.data(RowList::TitleRole).toString(), list.rows().at(index).title);
            QCOMPARE(at.data(RowList::ExtraRole).toLongLong(), list.rows().at(index).id.size());
        }
    }

    void aChangeNamesOnlyTheRolesThatChanged()
    {
        RowList list({ "group" });
        list.setRows(rowsOf("a b"));
        // Starts from the list's own rows, so that nothing but the two fields set below differs.
        QList<RowList::Row> next = list.rows();
        next[1].fraction = 0.5;
        next[1].extra = { QStringLiteral("Sport") };
        QSignalSpy changed(&list, &QAbstractItemModel::dataChanged);

        list.setRows(next);

        QCOMPARE(changed.size(), 1);
        // The signal's arguments are the first index, the last index and the roles. Row 1 as both
        // ends means that row 0 is left out.
        QCOMPARE(changed.at(0).at(0).value<QModelIndex>().row(), 1);
        QCOMPARE(changed.at(0).at(1).value<QModelIndex>().row(), 1);
        QCOMPARE(changed.at(0).at(2).value<QList<int>>(), (QList<int> { RowList::FractionRole, RowList::ExtraRole }));
        QCOMPARE(list.roleNames().value(RowList::IdRole), QByteArray("rowID"));
        // The extra role goes by the name given to the constructor.
        QCOMPARE(list.roleNames().value(RowList::ExtraRole), QByteArray("group"));
        QCOMPARE(list.indexOf(QStringLiteral("b")), 1);
        QCOMPARE(list.indexOf(QStringLiteral("z")), -1);
    }
};

QTEST_MAIN(RowListTest)
#include "RowListTest.moc"
