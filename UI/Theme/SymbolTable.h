#pragma once

#include <QHash>
#include <QString>
#include <QStringList>

// The symbols that views name ("house.fill", "gobackward.10"), each mapped to one file of the
// icon set in the program's resources. The table (symbols.txt) is the one list: the build copies
// only the files it names.
class SymbolTable
{
public:
    // The table compiled into the program.
    static const SymbolTable &shared();
    // Lines of "symbol file", blank lines and "#" comments skipped.
    static SymbolTable parse(const QByteArray &text);

    // The resource path of the symbol's picture, or empty when the table lacks the symbol.
    QString path(const QString &symbol) const;
    QStringList symbols() const { return m_files.keys(); }

private:
    QHash<QString, QString> m_files;
};
