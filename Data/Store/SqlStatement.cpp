/*
 * Runs one SQLite statement through its cycle of binding, running and reading rows, and turns
 * SQLite's error codes into StoreError. exec() takes the first step and next() hands out that row
 * before stepping further; three flags record whether the statement has run, holds an unread row
 * or has reached its end. Every bind first resets a statement that has run, so the same object
 * serves row after row. Texts are encoded into buffers this object owns and SQLite reads them
 * there, so the buffers must outlast the bindings.
 */
#include "Data/Store/SqlStatement.h"

#include "Core/Runtime/Text.h"
#include "Data/Store/StoreError.h"

#include <sqlite3.h>

namespace {

// SQLITE_TRANSIENT without the C cast of its macro: the value is copied before the call returns.
const sqlite3_destructor_type kCopy = reinterpret_cast<sqlite3_destructor_type>(std::intptr_t(-1));
// SQLITE_STATIC: the value is read where it is, until the parameter is bound again.
constexpr sqlite3_destructor_type kInPlace = nullptr;

// Reads the handle's latest error, so it has to be called before anything else runs on the
// connection.
QString databaseText(sqlite3 *database)
{
    return Text::fromUtf8(sqlite3_errmsg(database)) + QStringLiteral(" (%1)").arg(sqlite3_extended_errcode(database));
}

// UTF-8 of text into out, whose allocation is reused from one row to the next.
void encodeUtf8(QStringView text, QByteArray &out)
{
    out.resize(0);
    SqlStatement::appendUtf8(text, out);
}

} // namespace

void SqlStatement::appendUtf8(QStringView text, QByteArray &out)
{
    // Three bytes at most per UTF-16 unit; a pair of them takes four.
    const qsizetype start = out.size();
    out.resize(start + text.size() * 3);
    char *to = out.data() + start;
    const char16_t *from = text.utf16();
    const char16_t *const end = from + text.size();
    while (from != end) {
        const char16_t unit = *from++;
        if (unit < 0x80) {
            *to++ = char(unit);
        } else if (unit < 0x800) {
            *to++ = char(0xC0 | (unit >> 6));
            *to++ = char(0x80 | (unit & 0x3F));
        } else if (QChar::isHighSurrogate(unit) && from != end && QChar::isLowSurrogate(*from)) {
            // Takes the second unit too, so the loop does not meet it again. The pair D83D DE00
            // gives code 1F600 and the bytes F0 9F 98 80.
            const char32_t code = QChar::surrogateToUcs4(unit, *from++);
            *to++ = char(0xF0 | (code >> 18));
            *to++ = char(0x80 | ((code >> 12) & 0x3F));
            *to++ = char(0x80 | ((code >> 6) & 0x3F));
            *to++ = char(0x80 | (code & 0x3F));
        } else {
            *to++ = char(0xE0 | (unit >> 12));
            *to++ = char(0x80 | ((unit >> 6) & 0x3F));
            *to++ = char(0x80 | (unit & 0x3F));
        }
    }
    // Cuts the worst-case room back to what was written: "aé" reserves six bytes and keeps three.
    out.resize(to - out.constData());
}

SqlStatement::SqlStatement(
    sqlite3 *database, sqlite3_stmt *statement, bool *inUse, const QString &storeName, QString sql)
    : m_database(database)
    , m_statement(statement)
    , m_inUse(inUse)
    , m_storeName(storeName)
    , m_sql(std::move(sql))
{ }

// The source is left without a statement, so its destructor does nothing. Moving the list of texts
// leaves their bytes at the same addresses, so parameters already bound in place stay valid.
SqlStatement::SqlStatement(SqlStatement &&other) noexcept
    : m_database(other.m_database)
    , m_statement(std::exchange(other.m_statement, nullptr))
    , m_inUse(std::exchange(other.m_inUse, nullptr))
    , m_storeName(std::move(other.m_storeName))
    , m_sql(std::move(other.m_sql))
    , m_texts(std::move(other.m_texts))
    , m_run(other.m_run)
    , m_rowPending(other.m_rowPending)
    , m_done(other.m_done)
{ }

// A statement on loan is reset and its bindings cleared before the flag frees it: the bindings may
// point into m_texts, which goes with this object, and the next borrower must start with every
// parameter NULL.
SqlStatement::~SqlStatement()
{
    if (!m_statement)
        return;
    if (m_inUse) {
        sqlite3_reset(m_statement);
        sqlite3_clear_bindings(m_statement);
        *m_inUse = false;
    } else {
        sqlite3_finalize(m_statement);
    }
}

sqlite3_stmt *SqlStatement::compile(sqlite3 *database, const QString &storeName, const QString &sql)
{
    sqlite3_stmt *statement = nullptr;
    const QByteArray text = sql.toUtf8();
    // Only the first statement in the text is compiled; SQLite is not asked where the rest begins.
    if (sqlite3_prepare_v2(database, text.constData(), int(text.size()), &statement, nullptr) != SQLITE_OK) {
        sqlite3_finalize(statement);
        throw StoreError(StoreError::Case::statementFailed, storeName, QStringLiteral("preparing \"") + sql + u'"',
            databaseText(database));
    }
    return statement;
}

// SQLite refuses to bind to a statement that has been stepped and not reset. The reset keeps the
// bindings, so a parameter that is not bound again keeps its value for the next run. Its result is
// ignored because it only repeats the error of the last step, which was thrown then.
void SqlStatement::resetIfRun()
{
    if (!m_run)
        return;
    sqlite3_reset(m_statement);
    m_run = false;
    m_rowPending = false;
    m_done = false;
}

void SqlStatement::checkBind(int code)
{
    if (code != SQLITE_OK)
        fail(QStringLiteral("binding"));
}

// Picks the typed overload by the variant's type; booleans are stored as 0 or 1.
SqlStatement &SqlStatement::bind(int index, const QVariant &value)
{
    if (value.isNull()) {
        resetIfRun();
        checkBind(sqlite3_bind_null(m_statement, index + 1));
        return *this;
    }
    switch (value.typeId()) {
    case QMetaType::QString:
        return bind(index, value.toString());
    case QMetaType::QByteArray:
        return bind(index, value.toByteArray());
    case QMetaType::Double:
    case QMetaType::Float:
        return bindReal(index, value.toDouble());
    case QMetaType::Bool:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::LongLong:
        return bind(index, qint64(value.toLongLong()));
    // Unsigned 64-bit numbers also end here, rather than being wrapped into a signed value.
    default:
        fail(QStringLiteral("binding a value of an unknown kind for"));
    }
}

SqlStatement &SqlStatement::bind(int index, const QString &value)
{
    // The reset comes before the encoding, because a running statement may still be reading the
    // buffer that is about to be overwritten.
    resetIfRun();
    if (index < 0)
        fail(QStringLiteral("binding"));
    // Growing the list moves the byte arrays but not their contents, so texts bound to other
    // parameters stay where SQLite expects them.
    if (std::size_t(index) >= m_texts.size())
        m_texts.resize(std::size_t(index) + 1);
    QByteArray &utf8 = m_texts[std::size_t(index)];
    encodeUtf8(value, utf8);
    // Never a null pointer, which would bind NULL instead of the empty text.
    checkBind(
        sqlite3_bind_text(m_statement, index + 1, utf8.isEmpty() ? "" : utf8.constData(), int(utf8.size()), kInPlace));
    return *this;
}

SqlStatement &SqlStatement::bindTextInPlace(int index, QByteArrayView utf8)
{
    resetIfRun();
    // Never a null pointer, which would bind NULL instead of the empty text.
    checkBind(sqlite3_bind_text(m_statement, index + 1, utf8.isEmpty() ? "" : utf8.data(), int(utf8.size()), kInPlace));
    return *this;
}

SqlStatement &SqlStatement::bindBlobInPlace(int index, QByteArrayView bytes)
{
    resetIfRun();
    // A zero-length blob with a null pointer would be stored as NULL.
    static const char kEmpty = 0;
    checkBind(sqlite3_bind_blob(
        m_statement, index + 1, bytes.isEmpty() ? &kEmpty : bytes.data(), int(bytes.size()), kInPlace));
    return *this;
}

SqlStatement &SqlStatement::bindNull(int index)
{
    resetIfRun();
    checkBind(sqlite3_bind_null(m_statement, index + 1));
    return *this;
}

SqlStatement &SqlStatement::bind(int index, qint64 value)
{
    resetIfRun();
    checkBind(sqlite3_bind_int64(m_statement, index + 1, value));
    return *this;
}

SqlStatement &SqlStatement::bindReal(int index, double value)
{
    resetIfRun();
    checkBind(sqlite3_bind_double(m_statement, index + 1, value));
    return *this;
}

// Unlike text, the data is copied by SQLite, so the caller may drop value as soon as this returns.
SqlStatement &SqlStatement::bind(int index, const QByteArray &value)
{
    resetIfRun();
    // A zero-length blob with a null pointer would be stored as NULL.
    static const char kEmpty = 0;
    checkBind(sqlite3_bind_blob(
        m_statement, index + 1, value.isEmpty() ? &kEmpty : value.constData(), int(value.size()), kCopy));
    return *this;
}

// No value goes through the empty variant and becomes NULL, whereas an empty string stays empty
// text.
SqlStatement &SqlStatement::bind(int index, const std::optional<QString> &value)
{
    if (value)
        return bind(index, *value);
    return bind(index, QVariant());
}

SqlStatement &SqlStatement::bind(int index, const std::optional<qint64> &value)
{
    if (value)
        return bind(index, *value);
    return bind(index, QVariant());
}

SqlStatement &SqlStatement::exec()
{
    resetIfRun();
    // Set before the step, so that a statement whose step fails is still reset before its next
    // use.
    m_run = true;
    // One step completes a statement that returns no rows, so writes need no next(). A first row
    // is kept for next() to deliver.
    const int code = sqlite3_step(m_statement);
    if (code == SQLITE_ROW)
        m_rowPending = true;
    else if (code == SQLITE_DONE)
        m_done = true;
    else
        fail(QStringLiteral("running"));
    return *this;
}

bool SqlStatement::next()
{
    if (m_rowPending) {
        m_rowPending = false;
        return true;
    }
    // Stepping a finished statement would make SQLite run it again from the start, so the end is
    // remembered and further calls return false.
    if (m_done || !m_run)
        return false;
    const int code = sqlite3_step(m_statement);
    if (code == SQLITE_ROW)
        return true;
    m_done = true;
    if (code != SQLITE_DONE)
        fail(QStringLiteral("reading"));
    return false;
}

bool SqlStatement::isNull(int column) const
{
    return sqlite3_column_type(m_statement, column) == SQLITE_NULL;
}

// NULL reads as 0 here; optionalInt64() tells the two apart.
qint64 SqlStatement::int64(int column) const
{
    return sqlite3_column_int64(m_statement, column);
}

double SqlStatement::real(int column) const
{
    return sqlite3_column_double(m_statement, column);
}

QString SqlStatement::text(int column) const
{
    // The stores keep text as UTF-8: decoding it here from the row itself spares SQLite a
    // conversion into a buffer of its own for every value read.
    const auto *utf8 = reinterpret_cast<const char *>(sqlite3_column_text(m_statement, column));
    if (!utf8)
        return QString();
    // The length is asked for after the text, so that it counts the UTF-8 bytes. A stored text
    // that really holds a replacement character also takes the slower path below, with the same
    // result.
    QString decoded = Text::fromUtf8(utf8, sqlite3_column_bytes(m_statement, column));
    if (!decoded.contains(QChar::ReplacementCharacter))
        return decoded;
    // Bytes that are not well-formed UTF-8 (a lone surrogate, bound as the three bytes of its
    // number) take SQLite's own UTF-16, which puts one replacement character in their place.
    const void *data = sqlite3_column_text16(m_statement, column);
    if (!data)
        return QString();
    const int bytes = sqlite3_column_bytes16(m_statement, column);
    return QString(static_cast<const QChar *>(data), bytes / qsizetype(sizeof(QChar)));
}

// Copies the bytes, since SQLite's pointer holds only until the next step or reset. NULL and a
// zero-length blob both come back empty.
QByteArray SqlStatement::blob(int column) const
{
    const void *data = sqlite3_column_blob(m_statement, column);
    const int bytes = sqlite3_column_bytes(m_statement, column);
    return QByteArray(static_cast<const char *>(data), bytes);
}

std::optional<qint64> SqlStatement::optionalInt64(int column) const
{
    if (isNull(column))
        return std::nullopt;
    return int64(column);
}

// NULL is tested first, because SQLite's answer about a column's type is only defined before the
// value has been converted.
std::optional<QString> SqlStatement::optionalText(int column) const
{
    if (isNull(column))
        return std::nullopt;
    return text(column);
}

// Afterwards next() returns false until exec() runs the statement again, with the same bindings
// unless they are replaced.
void SqlStatement::finish()
{
    resetIfRun();
}

void SqlStatement::fail(const QString &what) const
{
    throw StoreError(StoreError::Case::statementFailed, m_storeName, what + QStringLiteral(" \"") + m_sql + u'"',
        databaseText(m_database));
}
