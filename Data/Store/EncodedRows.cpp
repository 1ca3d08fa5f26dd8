/*
 * Gathers the values of many rows in one flat list, with the bytes of texts and blobs in one
 * shared buffer, and later binds them to a statement a row at a time. Each add appends one value,
 * so as many adds as there are columns make a row. bind() picks the statement's call by the kind
 * stored with the value and passes texts and blobs as views into the buffer.
 */
#include "Data/Store/EncodedRows.h"

// A count below one becomes one, so count() never divides by zero.
EncodedRows::EncodedRows(int columns)
    : m_columns(columns > 0 ? columns : 1)
{ }

void EncodedRows::reserve(qsizetype rows, qsizetype textBytes)
{
    m_values.reserve(std::size_t(rows * m_columns));
    m_bytes.reserve(textBytes);
}

void EncodedRows::addNull()
{
    m_values.emplace_back();
}

void EncodedRows::add(qint64 value)
{
    Value &added = m_values.emplace_back();
    added.kind = Kind::integer;
    added.integer = value;
}

void EncodedRows::addReal(double value)
{
    Value &added = m_values.emplace_back();
    added.kind = Kind::real;
    added.real = value;
}

void EncodedRows::add(QStringView text)
{
    Value &added = m_values.emplace_back();
    added.kind = Kind::text;
    // An offset rather than a pointer, because later appends may move the buffer.
    added.offset = m_bytes.size();
    SqlStatement::appendUtf8(text, m_bytes);
    added.length = m_bytes.size() - added.offset;
}

void EncodedRows::add(const std::optional<QString> &text)
{
    if (text)
        add(QStringView(*text));
    else
        addNull();
}

void EncodedRows::add(const std::optional<qint64> &value)
{
    if (value)
        add(*value);
    else
        addNull();
}

void EncodedRows::addBlob(QByteArrayView bytes)
{
    Value &added = m_values.emplace_back();
    added.kind = Kind::blob;
    added.offset = m_bytes.size();
    added.length = bytes.size();
    m_bytes.append(bytes);
}

void EncodedRows::bind(SqlStatement &statement, qsizetype row) const
{
    // row must lie between 0 and count() - 1. With 3 columns, row 2 starts at value 6.
    const Value *values = m_values.data() + row * m_columns;
    for (int column = 0; column < m_columns; ++column) {
        const Value &value = values[column];
        switch (value.kind) {
        case Kind::null:
            statement.bindNull(column);
            break;
        case Kind::integer:
            statement.bind(column, value.integer);
            break;
        case Kind::real:
            statement.bindReal(column, value.real);
            break;
        case Kind::text:
            statement.bindTextInPlace(column, QByteArrayView(m_bytes.constData() + value.offset, value.length));
            break;
        case Kind::blob:
            statement.bindBlobInPlace(column, QByteArrayView(m_bytes.constData() + value.offset, value.length));
            break;
        }
    }
}
