#pragma once

#include "Data/Store/SqlStatement.h"

#include <QList>
#include <QString>

// Every folded name of one import, in stream order, held in memory for the name searches: a
// search for a rare name would otherwise test every row of a large import in SQL. The test is
// the one of instr() on the folded column: the folded text occurs somewhere in the name.
class FoldedNameIndex
{
public:
    FoldedNameIndex() = default;
    // Reads (position, folded name) rows ordered by position; positions run from 0.
    FoldedNameIndex(qint64 importID, SqlStatement &rows);

    qint64 importID() const { return m_importID; }

    // Whether find() answers for this text; otherwise the caller searches in SQL.
    static bool canFind(const QString &folded);
    // The positions of the first names, at most limit, that hold folded.
    QList<qint64> find(const QString &folded, qint64 limit) const;

private:
    qint64 m_importID = 0;
    // The names one after the other, each closed by a separator no folded name holds;
    // m_starts[i] is where the name at position i begins.
    QString m_text;
    QList<qsizetype> m_starts;
};
