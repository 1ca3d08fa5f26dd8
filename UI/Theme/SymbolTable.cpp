/*
 * Reads the symbol list from the resources on first use and keeps it for the whole process; if it
 * cannot be opened, the table is empty and each lookup returns an empty path.
 */
#include "UI/Theme/SymbolTable.h"

#include "Core/Runtime/Text.h"

#include <QFile>

const SymbolTable &SymbolTable::shared()
{
    static const SymbolTable table = [] {
        QFile file(QStringLiteral(":/ondivo/icons/symbols.txt"));
        return file.open(QIODevice::ReadOnly) ? parse(file.readAll()) : SymbolTable();
    }();
    return table;
}

SymbolTable SymbolTable::parse(const QByteArray &text)
{
    SymbolTable table;
    for (const QByteArray &line : text.split('\n')) {
        const QList<QByteArray> fields = line.simplified().split(' ');
        // Only lines with exactly two fields count: a blank line yields one, and "a b c" yields
        // three. A repeated symbol takes its last file.
        if (fields.size() != 2 || fields.front().startsWith('#'))
            continue;
        table.m_files.insert(Text::fromUtf8(fields[0]), Text::fromUtf8(fields[1]));
    }
    return table;
}

QString SymbolTable::path(const QString &symbol) const
{
    const auto file = m_files.constFind(symbol);
    return file == m_files.cend() ? QString() : QStringLiteral(":/ondivo/icons/%1.svg").arg(*file);
}
