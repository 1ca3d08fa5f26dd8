#pragma once

#include "Core/Runtime/AppError.h"

#include <QString>

// A failure of one of the program's own databases. The description names the store, what was
// being done and the database's own words (redacted); it never quotes a value that was written
// or looked for, so neither an address nor a name from a source reaches a log through it.
class StoreError : public AppError
{
public:
    enum class Case {
        // The file or its folder could not be created or opened, or is no database.
        openFailed,
        // The file was written by a newer version of the program.
        newerSchema,
        // A statement, a transaction or a schema step failed.
        statementFailed,
        // A value could not be put into its stored form.
        encodingFailed,
    };

    StoreError(Case errorCase, QString storeName, QString operation, QString databaseText = QString());

    Case errorCase() const { return m_case; }
    const QString &storeName() const { return m_storeName; }

    QString userMessage() const override;
    QString debugDescription() const override;

private:
    Case m_case;
    QString m_storeName;
    QString m_operation;
    QString m_databaseText;
};
