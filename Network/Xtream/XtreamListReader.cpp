#include "Network/Xtream/XtreamListReader.h"

#include "Core/Runtime/Json.h"
#include "Core/Runtime/JsonError.h"
#include "Core/Runtime/Text.h"
#include "Core/Runtime/WorkerPool.h"
#include "Network/Xtream/SnakeCaseKeys.h"

#include <QList>
#include <QLocale>
#include <QString>
#include <QThreadPool>

#include <algorithm>
#include <array>
#include <bit>
#include <charconv>
#include <cmath>
#include <condition_variable>
#include <cstdint>
#include <cstring>
#include <deque>
#include <exception>
#include <latch>
#include <memory>
#include <mutex>
#include <simdjson.h>
#include <string_view>
#include <sys/mman.h>
#include <utility>
#include <vector>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace {

using Element = simdjson::dom::element;
using ElementType = simdjson::dom::element_type;

QString text(std::string_view utf8)
{
    return Text::fromUtf8(utf8.data(), qsizetype(utf8.size()));
}

// QString::number's decimal digits, without its locale machinery: most ids come as numbers.
QString integerText(qint64 number)
{
    std::array<char, 24> digits;
    const std::to_chars_result written = std::to_chars(digits.data(), digits.data() + digits.size(), number);
    return QString::fromLatin1(digits.data(), qsizetype(written.ptr - digits.data()));
}

// As QJsonValue gives a number: a whole value within the signed 64-bit range as its digits, any
// other as the shortest text that reads back as the same double.
QString numberText(double number)
{
    if (number >= -0x1p63 && number < 0x1p63 && std::trunc(number) == number)
        return integerText(qint64(number));
    return QString::number(number, 'g', QLocale::FloatingPointShortest);
}

// LossyString's reading: a string as it is, a number as its text, a truth value as "1" or "0";
// nothing for null, an object or a list.
std::optional<QString> lossyText(Element value)
{
    switch (value.type()) {
    case ElementType::STRING:
        return text(value.get_string().value_unsafe());
    case ElementType::INT64:
        return integerText(value.get_int64().value_unsafe());
    case ElementType::UINT64:
        // Beyond the signed range: Qt's reader holds such a number as a double.
        return numberText(double(value.get_uint64().value_unsafe()));
    case ElementType::DOUBLE:
        return numberText(value.get_double().value_unsafe());
    case ElementType::BOOL:
        return value.get_bool().value_unsafe() ? QStringLiteral("1") : QStringLiteral("0");
    default:
        return std::nullopt;
    }
}

// Each reader answers false when the value is of the wrong kind; null leaves an optional field
// absent (it may replace a value that a key of lower rank had set).
bool readText(Element value, std::optional<QString> &field)
{
    if (value.is_null()) {
        field.reset();
        return true;
    }
    std::string_view string;
    if (value.get_string().get(string) != simdjson::SUCCESS)
        return false;
    field = text(string);
    return true;
}

bool readLossy(Element value, std::optional<LossyString> &field)
{
    if (value.is_null()) {
        field.reset();
        return true;
    }
    std::optional<QString> read = lossyText(value);
    if (!read)
        return false;
    field = LossyString { *std::move(read) };
    return true;
}

bool readRequiredLossy(Element value, LossyString &field)
{
    std::optional<QString> read = lossyText(value);
    if (!read)
        return false;
    field.value = *std::move(read);
    return true;
}

// The fields of each record in declared order; the first one is the required id.
template <class Record> struct Shape;

template <> struct Shape<XtreamCategoryDTO>
{
    static constexpr std::array<std::string_view, 2> fields { "categoryId", "categoryName" };

    static bool assign(XtreamCategoryDTO &record, size_t field, Element value)
    {
        if (field == 0)
            return readRequiredLossy(value, record.categoryId);
        return readText(value, record.categoryName);
    }
};

template <> struct Shape<XtreamLiveStreamDTO>
{
    static constexpr std::array<std::string_view, 8> fields { "streamId", "num", "name", "streamIcon", "epgChannelId",
        "categoryId", "tvArchive", "tvArchiveDuration" };

    static bool assign(XtreamLiveStreamDTO &record, size_t field, Element value)
    {
        switch (field) {
        case 0:
            return readRequiredLossy(value, record.streamId);
        case 1:
            return readLossy(value, record.num);
        case 2:
            return readText(value, record.name);
        case 3:
            return readText(value, record.streamIcon);
        case 4:
            return readText(value, record.epgChannelId);
        case 5:
            return readLossy(value, record.categoryId);
        case 6:
            return readLossy(value, record.tvArchive);
        default:
            return readLossy(value, record.tvArchiveDuration);
        }
    }
};

template <> struct Shape<XtreamVODStreamDTO>
{
    static constexpr std::array<std::string_view, 8> fields { "streamId", "name", "streamIcon", "rating", "added",
        "categoryId", "containerExtension", "year" };

    static bool assign(XtreamVODStreamDTO &record, size_t field, Element value)
    {
        switch (field) {
        case 0:
            return readRequiredLossy(value, record.streamId);
        case 1:
            return readText(value, record.name);
        case 2:
            return readText(value, record.streamIcon);
        case 3:
            return readLossy(value, record.rating);
        case 4:
            return readLossy(value, record.added);
        case 5:
            return readLossy(value, record.categoryId);
        case 6:
            return readText(value, record.containerExtension);
        default:
            return readLossy(value, record.year);
        }
    }
};

template <> struct Shape<XtreamSeriesDTO>
{
    static constexpr std::array<std::string_view, 6> fields { "seriesId", "name", "cover", "rating", "releaseDate",
        "categoryId" };

    static bool assign(XtreamSeriesDTO &record, size_t field, Element value)
    {
        switch (field) {
        case 0:
            return readRequiredLossy(value, record.seriesId);
        case 1:
            return readText(value, record.name);
        case 2:
            return readText(value, record.cover);
        case 3:
            return readLossy(value, record.rating);
        case 4:
            return readLossy(value, record.releaseDate);
        default:
            return readLossy(value, record.categoryId);
        }
    }
};

// SnakeCaseKeys::convert for a key of ASCII characters, written into buffer without allocating.
// False for a key that holds other characters or is too long for the buffer.
constexpr size_t kShortKey = 64;

bool convertAsciiKey(std::string_view key, std::array<char, kShortKey> &buffer, std::string_view &converted)
{
    if (key.size() > buffer.size())
        return false;
    for (const char c : key) {
        if (static_cast<unsigned char>(c) >= 0x80)
            return false;
    }
    const size_t begin = key.find_first_not_of('_');
    if (begin == std::string_view::npos) {
        converted = key;
        return true;
    }
    const size_t end = key.find_last_not_of('_') + 1;
    const std::string_view inner = key.substr(begin, end - begin);
    if (inner.find('_') == std::string_view::npos) {
        converted = key;
        return true;
    }

    const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; };
    const auto upper = [](char c) { return c >= 'a' && c <= 'z' ? char(c - 'a' + 'A') : c; };
    size_t length = 0;
    for (size_t i = 0; i < begin; ++i)
        buffer[length++] = '_';
    bool firstPiece = true;
    bool pieceStart = true;
    for (const char c : inner) {
        if (c == '_') {
            if (!pieceStart)
                firstPiece = false;
            pieceStart = true;
            continue;
        }
        buffer[length++] = pieceStart && !firstPiece ? upper(c) : lower(c);
        pieceStart = false;
    }
    for (size_t i = end; i < key.size(); ++i)
        buffer[length++] = '_';
    converted = std::string_view(buffer.data(), length);
    return true;
}

template <size_t N> std::optional<size_t> fieldOf(std::string_view key, const std::array<std::string_view, N> &fields)
{
    std::array<char, kShortKey> buffer;
    std::string_view converted;
    if (convertAsciiKey(key, buffer, converted)) {
        for (size_t i = 0; i < N; ++i) {
            if (fields[i] == converted)
                return i;
        }
        return std::nullopt;
    }
    const QString wide = SnakeCaseKeys::convert(text(key));
    for (size_t i = 0; i < N; ++i) {
        if (wide == QLatin1StringView(fields[i].data(), qsizetype(fields[i].size())))
            return i;
    }
    return std::nullopt;
}

bool isAscii(std::string_view key)
{
    for (const char c : key) {
        if (static_cast<unsigned char>(c) >= 0x80)
            return false;
    }
    return true;
}

// Whether key replaces the value that winner set: a QJsonObject keeps one value of a key written
// twice (the last) and sorts its keys by UTF-16 code units, and the converted object keeps the
// first of its keys that name one field.
bool outranks(std::string_view key, std::string_view winner)
{
    if (isAscii(key) && isAscii(winner))
        return key <= winner;
    return text(key).compare(text(winner)) <= 0;
}

[[noreturn]] void failElement(
    qsizetype index, JsonError::Case errorCase, const QString &field, const QString &description)
{
    QStringList path { Json::indexKey(index) };
    if (!field.isEmpty())
        path.append(field);
    throw JsonError(errorCase, path, description);
}

// The field each key of an element names, remembered by the key's place in its object: the
// elements of a list mostly repeat the same keys in the same order, so a key is then matched by
// one comparison with the key met at its place before.
template <class Record> class KeyFields
{
public:
    std::optional<size_t> fieldOf(size_t place, std::string_view key)
    {
        if (place < m_seen.size() && m_seen[place].key == key)
            return m_seen[place].field;
        const std::optional<size_t> field = ::fieldOf(key, Shape<Record>::fields);
        // An element with keys beyond these places is matched key by key.
        if (place < kPlaces) {
            if (place >= m_seen.size())
                m_seen.resize(place + 1);
            m_seen[place] = Seen { std::string(key), field };
        }
        return field;
    }

private:
    static constexpr size_t kPlaces = 128;

    struct Seen
    {
        std::string key;
        std::optional<size_t> field;
    };
    std::vector<Seen> m_seen;
};

template <class Record> Record readRecord(Element element, qsizetype index, KeyFields<Record> &keys)
{
    using RecordShape = Shape<Record>;
    constexpr size_t count = RecordShape::fields.size();

    simdjson::dom::object object;
    if (element.get_object().get(object) != simdjson::SUCCESS) {
        failElement(index, element.is_null() ? JsonError::Case::valueNotFound : JsonError::Case::typeMismatch, {},
            QStringLiteral("Expected to decode an object."));
    }

    Record record;
    std::array<std::string_view, count> winners {};
    std::array<bool, count> present {};
    std::array<bool, count> failed {};
    size_t place = 0;
    for (const simdjson::dom::key_value_pair member : object) {
        const std::optional<size_t> field = keys.fieldOf(place++, member.key);
        if (!field || (present[*field] && !outranks(member.key, winners[*field])))
            continue;
        present[*field] = true;
        winners[*field] = member.key;
        failed[*field] = !RecordShape::assign(record, *field, member.value);
    }

    for (size_t i = 0; i < count; ++i) {
        if (i == 0 && !present[i]) {
            failElement(index, JsonError::Case::keyNotFound, text(RecordShape::fields[i]),
                QStringLiteral("No value associated with key."));
        }
        if (failed[i]) {
            failElement(index, JsonError::Case::typeMismatch, text(RecordShape::fields[i]),
                QStringLiteral("Wrong kind of value."));
        }
    }
    return record;
}

// simdjson reads up to SIMDJSON_PADDING bytes past the end of its input. An unshared body grows
// in place (a large block is remapped, not copied).
char *padded(QByteArray &body)
{
    const qsizetype size = body.size();
    body.reserve(size + qsizetype(simdjson::SIMDJSON_PADDING));
    char *data = body.data();
    std::memset(data + size, 0, simdjson::SIMDJSON_PADDING);
    return data;
}

bool isBlank(char c)
{
    return c == ' ' || c == '\n' || c == '\r' || c == '\t';
}

// Where a list's slices begin and end. Each boundary is the position of the list's opening
// bracket, of a comma between two of its elements, or of its closing bracket, so that a slice
// from one boundary to the next reads as a list of its own once its two ends are brackets.
struct Slices
{
    QList<qsizetype> boundaries;
    // The index of each slice's first element.
    QList<qsizetype> firstElements;
    qsizetype elements = 0;
    qsizetype longest = 0;

    qsizetype count() const { return boundaries.size() - 1; }
};

// The end of a string whose opening quote lies just before at: the position after its closing
// quote, or -1 when the text ends first. The body's padding (zeros) may be read.
qsizetype afterString(const char *data, qsizetype at, qsizetype size)
{
#ifdef __SSE2__
    const __m128i quote = _mm_set1_epi8('"');
    const __m128i backslash = _mm_set1_epi8('\\');
#endif
    for (;;) {
#ifdef __SSE2__
        // Strings are most of a list's bytes: they are crossed sixteen bytes at a time.
        for (;;) {
            if (at >= size)
                return -1;
            const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i *>(data + at));
            const int found
                = _mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi8(block, quote), _mm_cmpeq_epi8(block, backslash)));
            if (found != 0) {
                at += std::countr_zero(unsigned(found));
                break;
            }
            at += 16;
        }
#else
        while (at < size && data[at] != '"' && data[at] != '\\')
            ++at;
#endif
        if (at >= size)
            return -1;
        if (data[at] == '"')
            return at + 1;
        // A backslash and the character it escapes.
        at += 2;
    }
}

// Walks a list from the boundary at from, where the nesting depth is 1 outside any string, and
// records its slices of at least sliceBytes. With until (not -1), the walk must arrive there at
// another such boundary (a comma between two elements); without it, the walk goes to the list's
// closing bracket, after which only blanks may follow. False when it does not. Only the nesting
// is followed here, brackets of either kind alike; the parser then checks every slice in full,
// so a flaw that this walk lets through still fails the slice it lies in. Not so the slices'
// ends, which become brackets for the parser: those are checked here.
bool walk(const char *data, qsizetype size, qsizetype from, qsizetype until, qsizetype sliceBytes, Slices &slices)
{
    slices.boundaries = { from };
    slices.firstElements = { 0 };
    qsizetype depth = 1;
    bool empty = true;
    const qsizetype limit = until >= 0 ? until : size;
    qsizetype at = from + 1;
    for (; at < limit; ++at) {
        const char c = data[at];
        switch (c) {
        case '"':
            at = afterString(data, at + 1, size);
            if (at < 0)
                return false;
            --at;
            empty = false;
            break;
        case '{':
        case '[':
            ++depth;
            empty = false;
            break;
        case '}':
        case ']':
            --depth;
            break;
        case ',':
            if (depth == 1) {
                ++slices.elements;
                if (at - slices.boundaries.last() >= sliceBytes) {
                    slices.longest = std::max(slices.longest, at - slices.boundaries.last() + 1);
                    slices.boundaries.append(at);
                    slices.firstElements.append(slices.elements);
                }
            }
            break;
        default:
            if (!isBlank(c))
                empty = false;
            break;
        }
        if (depth == 0)
            break;
    }
    if (until >= 0) {
        if (at != until || depth != 1 || data[at] != ',')
            return false;
        ++slices.elements;
    } else {
        if (depth != 0 || data[at] != ']')
            return false;
        for (qsizetype rest = at + 1; rest < size; ++rest) {
            if (!isBlank(data[rest]))
                return false;
        }
        if (!empty)
            ++slices.elements;
    }
    slices.longest = std::max(slices.longest, at - slices.boundaries.last() + 1);
    slices.boundaries.append(at);
    return true;
}

// Where a walk of the list may begin near at: the comma of the next "}", ",", "{" (blanks
// allowed between them), which is a boundary unless it lies inside a string. None when there is
// no such place before the end.
std::optional<qsizetype> likelyBoundary(const char *data, qsizetype size, qsizetype at)
{
    while (at < size) {
        const void *found = std::memchr(data + at, '}', size_t(size - at));
        if (!found)
            return std::nullopt;
        qsizetype next = static_cast<const char *>(found) - data + 1;
        while (next < size && isBlank(data[next]))
            ++next;
        if (next < size && data[next] == ',') {
            const qsizetype comma = next;
            ++next;
            while (next < size && isBlank(data[next]))
                ++next;
            if (next < size && data[next] == '{')
                return comma;
        }
        at = next;
    }
    return std::nullopt;
}

// Finds the slices of a body that is one list, with nothing but blanks around it. A long list is
// walked in parts at once, each from a likely boundary near its share of the body; each part
// must arrive at the next part's beginning, or the list is walked again from its start alone.
// None when the body is no such list (another document, a byte-order mark, a string that does
// not end): Qt's reader decides then.
// Whether the UTF-8 form of U+FEFF stands anywhere in the text. Its first byte is rare in the
// lists (it leads only characters from U+F000 to U+FFFF), so a search for that byte alone,
// which the C library does many bytes at a time, finds the few places to look at: memmem
// with the whole sequence took longer than parsing the list.
bool holdsByteOrderMark(const char *data, qsizetype size)
{
    const char *const end = data + size;
    for (const char *at = data; at < end;) {
        const void *found = std::memchr(at, 0xEF, size_t(end - at));
        if (!found)
            return false;
        const char *lead = static_cast<const char *>(found);
        if (end - lead >= 3 && lead[1] == '\xBB' && lead[2] == '\xBF')
            return true;
        at = lead + 1;
    }
    return false;
}

std::optional<Slices> slicesOf(const char *data, qsizetype size, const XtreamListReader::Layout &layout)
{
    qsizetype at = 0;
    while (at < size && isBlank(data[at]))
        ++at;
    if (at == size || data[at] != '[')
        return std::nullopt;
    // Qt's reader drops a U+FEFF that stands raw at the start of a string and keeps an escaped
    // one, while the parser gives both as the same bytes: a body with a raw one goes to Qt's
    // reader whole, so that a string reads the same on either road.
    if (holdsByteOrderMark(data, size))
        return std::nullopt;

    const qsizetype sliceBytes = std::max<qsizetype>(layout.sliceBytes, 1);
    const qsizetype wanted = std::clamp<qsizetype>(
        std::min<qsizetype>(WorkerPool::pool().maxThreadCount(), layout.threads), 1, size / (4 * sliceBytes) + 1);
    QList<qsizetype> starts { at };
    for (qsizetype p = 1; p < wanted; ++p) {
        const std::optional<qsizetype> start
            = likelyBoundary(data, size, std::max(size * p / wanted, starts.last() + 1));
        if (!start)
            break;
        starts.append(*start);
    }

    std::vector<Slices> parts(static_cast<size_t>(starts.size()));
    std::vector<char> arrived(parts.size(), 0);
    const auto walkPart = [&](qsizetype p) {
        const qsizetype until = p + 1 < starts.size() ? starts.at(p + 1) : -1;
        try {
            arrived[size_t(p)] = walk(data, size, starts.at(p), until, sliceBytes, parts[size_t(p)]);
        } catch (...) {
            // Out of memory: the list is walked again from its start alone, where it fails.
            arrived[size_t(p)] = false;
        }
    };
    std::latch finished(starts.size() - 1);
    for (qsizetype p = 1; p < starts.size(); ++p) {
        WorkerPool::start([&walkPart, &finished, p] {
            walkPart(p);
            finished.count_down();
        });
    }
    walkPart(0);
    {
        WorkerPool::Blocking blocking;
        finished.wait();
    }

    Slices slices;
    if (std::find(arrived.begin(), arrived.end(), 0) != arrived.end()) {
        // A likely boundary lay inside a string.
        if (starts.size() == 1 || !walk(data, size, at, -1, sliceBytes, slices))
            return std::nullopt;
        return slices;
    }
    slices.boundaries = { at };
    for (const Slices &part : parts) {
        for (qsizetype i = 0; i + 1 < part.boundaries.size(); ++i) {
            slices.firstElements.append(slices.elements + part.firstElements.at(i));
            slices.boundaries.append(part.boundaries.at(i + 1));
        }
        slices.elements += part.elements;
        slices.longest = std::max(slices.longest, part.longest);
    }
    return slices;
}

// Gives up the fast road: the body is no list in plain JSON, which Qt's reader judges.
struct Refused
{
};

// A slice of a list cut in several must hold an element: an empty one stands for two commas in a
// row, or a comma after the last element or before the first, which no JSON list holds.
bool holdsElements(simdjson::dom::array list, const Slices &slices)
{
    return slices.count() == 1 || list.begin() != list.end();
}

// Counted once the first slice has parsed, so that a short body the fast reader refuses starts
// only one reading.
template <class Record>
void readSlices(char *data, const Slices &slices, const std::function<void(Record &&)> &sink,
    const std::function<void(qsizetype)> &expect)
{
    simdjson::dom::parser parser;
    if (parser.allocate(size_t(slices.longest)) != simdjson::SUCCESS)
        throw std::bad_alloc();
    KeyFields<Record> keys;
    qsizetype index = 0;
    for (qsizetype i = 0; i + 1 < slices.boundaries.size(); ++i) {
        const qsizetype begin = slices.boundaries.at(i);
        const qsizetype end = slices.boundaries.at(i + 1);
        // The slice's two ends become brackets for as long as it is parsed; the parsed document
        // holds its own copy of every string, and the body is as it was for Qt's reader.
        const char opening = std::exchange(data[begin], '[');
        const char closing = std::exchange(data[end], ']');
        simdjson::dom::element root;
        const simdjson::error_code error
            = parser.parse(reinterpret_cast<const uint8_t *>(data + begin), size_t(end - begin + 1), false).get(root);
        data[begin] = opening;
        data[end] = closing;
        simdjson::dom::array list;
        if (error != simdjson::SUCCESS || root.get_array().get(list) != simdjson::SUCCESS
            || !holdsElements(list, slices))
            throw Refused();
        if (i == 0)
            expect(slices.elements);
        for (const Element element : list)
            sink(readRecord<Record>(element, index++, keys));
    }
}

// Room for count records in a list that starts afresh. A catalogue of a hundred thousand entries
// fills some forty megabytes in one go; where the system offers large pages, they are asked for,
// as taking that memory four kilobytes at a time costs more than reading the entries.
template <class T> void startList(QList<T> &list, qsizetype count)
{
    list.clear();
    list.reserve(count);
#ifdef MADV_HUGEPAGE
    constexpr auto kPage = uintptr_t(4096);
    const auto begin = (reinterpret_cast<uintptr_t>(list.data()) + kPage - 1) & ~(kPage - 1);
    const auto end = reinterpret_cast<uintptr_t>(list.data() + count) & ~(kPage - 1);
    // Only advice: where it is refused, the memory is taken as usual.
    if (end > begin)
        madvise(reinterpret_cast<void *>(begin), end - begin, MADV_HUGEPAGE);
#endif
}

// Room for count records of a list made in place, asking for large pages as startList does.
template <class T> std::pair<QTypedArrayData<T> *, T *> allocateRecords(qsizetype count)
{
    auto [header, records] = QTypedArrayData<T>::allocate(count);
    if (!header)
        throw std::bad_alloc();
#ifdef MADV_HUGEPAGE
    constexpr auto kPage = uintptr_t(4096);
    const auto begin = (reinterpret_cast<uintptr_t>(records) + kPage - 1) & ~(kPage - 1);
    const auto end = reinterpret_cast<uintptr_t>(records + count) & ~(kPage - 1);
    if (end > begin)
        madvise(reinterpret_cast<void *>(begin), end - begin, MADV_HUGEPAGE);
#endif
    return { header, records };
}

// One worker's run of neighbouring slices. What it makes of element i is built in place, in
// slot i of the list's storage, so that the runs need no joining: the elements that make nothing
// leave holes, closed once every run is done.
template <class Out> struct Part
{
    qsizetype firstSlice = 0;
    qsizetype endSlice = 0;
    // Elements from the run's first one up to here have been read: each is built or a hole.
    qsizetype reached = 0;
    std::vector<qsizetype> holes;
    bool refused = false;
    std::exception_ptr failure;
};

template <class Record, class Out>
void mapPart(
    const char *data, const Slices &slices, const XtreamListReader::Map<Record, Out> &map, Out *slots, Part<Out> &part)
{
    part.reached = slices.firstElements.at(part.firstSlice);
    try {
        simdjson::dom::parser parser;
        if (parser.allocate(size_t(slices.longest)) != simdjson::SUCCESS)
            throw std::bad_alloc();
        // Each worker parses a copy of its slice with brackets at both ends: the body is shared.
        std::vector<char> copy(size_t(slices.longest) + simdjson::SIMDJSON_PADDING);
        KeyFields<Record> keys;
        for (qsizetype i = part.firstSlice; i < part.endSlice; ++i) {
            const qsizetype begin = slices.boundaries.at(i);
            const size_t length = size_t(slices.boundaries.at(i + 1) - begin + 1);
            std::memcpy(copy.data(), data + begin, length);
            copy[0] = '[';
            copy[length - 1] = ']';
            simdjson::dom::element root;
            simdjson::dom::array list;
            if (parser.parse(reinterpret_cast<const uint8_t *>(copy.data()), length, false).get(root)
                    != simdjson::SUCCESS
                || root.get_array().get(list) != simdjson::SUCCESS || !holdsElements(list, slices)) {
                part.refused = true;
                return;
            }
            for (const Element element : list) {
                const qsizetype index = part.reached;
                if (std::optional<Out> made = map(readRecord<Record>(element, index, keys)))
                    new (slots + index) Out(*std::move(made));
                else
                    part.holes.push_back(index);
                part.reached = index + 1;
            }
        }
    } catch (...) {
        part.failure = std::current_exception();
    }
}

// The slices in neighbouring runs on the worker pool, the first run on the calling thread, each
// building its records in place in one list. None when a slice holds what the fast reader
// refuses.
template <class Record, class Out>
std::optional<QList<Out>> mapSlices(const char *data, const Slices &slices,
    const XtreamListReader::Map<Record, Out> &map, const XtreamListReader::Layout &layout)
{
    const qsizetype parts = std::clamp<qsizetype>(
        std::min<qsizetype>(WorkerPool::pool().maxThreadCount(), layout.threads), 1, slices.count());
    std::vector<Part<Out>> runs(static_cast<size_t>(parts));
    for (qsizetype p = 0; p < parts; ++p) {
        runs[size_t(p)].firstSlice = slices.count() * p / parts;
        runs[size_t(p)].endSlice = slices.count() * (p + 1) / parts;
    }
    auto [header, slots] = allocateRecords<Out>(std::max<qsizetype>(slices.elements, 1));

    std::latch finished(parts - 1);
    for (qsizetype p = 1; p < parts; ++p) {
        WorkerPool::start([data, &slices, &map, slots = slots, &run = runs[size_t(p)], &finished] {
            mapPart(data, slices, map, slots, run);
            finished.count_down();
        });
    }
    mapPart(data, slices, map, slots, runs.front());
    {
        // The calling thread may itself be one of the pool's: its place is lent while it waits.
        WorkerPool::Blocking blocking;
        finished.wait();
    }

    // Every slot read, in order, with whether it holds a record.
    const auto forEachSlot = [&](const auto &visit) {
        for (const Part<Out> &run : runs) {
            auto hole = run.holes.cbegin();
            for (qsizetype i = slices.firstElements.at(run.firstSlice); i < run.reached; ++i) {
                const bool built = hole == run.holes.cend() || *hole != i;
                if (!built)
                    ++hole;
                visit(i, built);
            }
        }
    };
    const bool complete
        = std::all_of(runs.cbegin(), runs.cend(), [](const Part<Out> &run) { return !run.refused && !run.failure; });
    if (!complete) {
        forEachSlot([slots = slots](qsizetype i, bool built) {
            if (built)
                slots[i].~Out();
        });
        QTypedArrayData<Out>::deallocate(header);
        for (const Part<Out> &run : runs) {
            if (run.refused)
                return std::nullopt;
            if (run.failure)
                std::rethrow_exception(run.failure);
        }
    }
    // Closes the holes: records after one move down; without holes nothing moves.
    qsizetype kept = 0;
    forEachSlot([&kept, slots = slots](qsizetype i, bool built) {
        if (!built)
            return;
        if (kept != i) {
            new (slots + kept) Out(std::move(slots[i]));
            slots[i].~Out();
        }
        ++kept;
    });
    return QList<Out>(QArrayDataPointer<Out>(header, slots, kept));
}

} // namespace

template <class Record, class Out>
QList<Out> XtreamListReader::mapList(QByteArray body, const Map<Record, Out> &map, Layout layout)
{
    const qsizetype size = body.size();
    const char *data = padded(body);
    if (const std::optional<Slices> slices = slicesOf(data, size, layout)) {
        if (std::optional<QList<Out>> made = mapSlices(data, *slices, map, layout))
            return *std::move(made);
    }
    const Json::ArrayReader list(Json::parseArray(body));
    body = QByteArray();
    QList<Out> made;
    startList(made, list.size());
    for (qsizetype i = 0; i < list.size(); ++i) {
        if (std::optional<Out> one = map(Record::readJson(list.at(i))))
            made.append(*std::move(one));
    }
    return made;
}

template <class Record>
void XtreamListReader::forEach(QByteArray body, const std::function<void(Record &&)> &sink,
    const std::function<void(qsizetype)> &expect, Layout layout)
{
    const qsizetype size = body.size();
    char *data = padded(body);
    if (const std::optional<Slices> slices = slicesOf(data, size, layout)) {
        try {
            readSlices<Record>(data, *slices, sink, expect);
            return;
        } catch (const Refused &) {
            // A later slice holds what the fast reader refuses: the list is read once more.
        }
    }
    // Qt's reader decides what the fast one refuses: it forgives a few departures from JSON
    // that portals are known to send, and refuses the rest with the usual errors.
    const Json::ArrayReader list(Json::parseArray(body));
    body = QByteArray();
    expect(list.size());
    for (qsizetype i = 0; i < list.size(); ++i)
        sink(Record::readJson(list.at(i)));
}

// What the stream keeps between pieces. The walk and the pieces belong to the fetching thread;
// what the readers share is guarded by the mutex.
template <class Record, class Out> struct XtreamListReader::MapStream<Record, Out>::State
{
    // The body is kept in blocks that never move, so that a reader can copy its slice while
    // later pieces arrive. They ask for large pages, as the records' chunks do.
    static constexpr qsizetype kBlockBytes = qsizetype(2) << 20;

    // A slice from the boundary at begin to the one at end, both included (see Slices).
    struct Slice
    {
        qsizetype begin = 0;
        qsizetype end = 0;
        qsizetype firstElement = 0;
        // Only a list read as one slice may be empty.
        bool mayBeEmpty = false;
        bool refused = false;
        std::exception_ptr failure;
        // Room for as many records as the walk counted elements, and how many were made.
        Out *records = nullptr;
        qsizetype room = 0;
        qsizetype made = 0;
        size_t chunk = 0;
    };

    // The slices' records live in large chunks that ask for large pages: made a few hundred at
    // a time in fresh memory of ordinary pages, a hundred thousand records cost more in page
    // faults than in reading.
    struct Chunk
    {
        char *memory = nullptr;
        qsizetype bytes = 0;
        qsizetype used = 0;
    };
    static constexpr qsizetype kChunkBytes = qsizetype(8) << 20;
    static constexpr qsizetype kLargePage = qsizetype(2) << 20;

    enum class Phase { before, inside, after };

    State(Map<Record, Out> map, qint64 maxBytes, Layout layout)
        : map(std::move(map))
        , maxBytes(maxBytes)
        , sliceBytes(std::max<qsizetype>(layout.sliceBytes, 1))
        , threads(std::clamp<qsizetype>(
              std::min<qsizetype>(WorkerPool::pool().maxThreadCount(), layout.threads), 1, kMaxThreads))
    { }

    const Map<Record, Out> map;
    const qint64 maxBytes;
    const qsizetype sliceBytes;
    const qsizetype threads;

    // The fetching thread's: the walk over the nesting, as walk() does it for a whole body.
    qsizetype size = 0;
    qsizetype walked = 0;
    qsizetype markSearched = 0;
    Phase phase = Phase::before;
    qsizetype depth = 0;
    bool inString = false;
    bool escaped = false;
    qsizetype commas = 0;
    qsizetype sliceBegin = 0;
    qsizetype sliceFirst = 0;
    qsizetype listBegin = 0;
    bool finished = false;

    std::vector<Chunk> chunks;

    std::mutex mutex;
    std::condition_variable idle;
    struct Free
    {
        void operator()(char *memory) const { std::free(memory); }
    };
    std::vector<std::unique_ptr<char[], Free>> blocks;
    std::vector<Slice> slices;
    std::deque<size_t> pending;
    qsizetype running = 0;
    // The body goes to the plain road: nothing more is read.
    bool refused = false;
    // A slice was refused or failed: the ones after it are not read.
    bool stopped = false;

    ~State()
    {
        for (const Slice &slice : slices)
            std::destroy_n(slice.records, slice.made);
        for (const Chunk &chunk : chunks)
            std::free(chunk.memory);
    }
    State(const State &) = delete;
    State &operator=(const State &) = delete;

    // Memory of whole large pages; size is a multiple of kLargePage.
    static char *largePages(qsizetype size)
    {
        auto *memory = static_cast<char *>(std::aligned_alloc(size_t(kLargePage), size_t(size)));
        if (!memory)
            throw std::bad_alloc();
#ifdef MADV_HUGEPAGE
        // Only advice: where it is refused, the memory is taken as usual.
        madvise(memory, size_t(size), MADV_HUGEPAGE);
#endif
        return memory;
    }

    // Room for count records, taken from the last chunk or a new one.
    std::pair<Out *, size_t> room(qsizetype count)
    {
        const qsizetype bytes = count * qsizetype(sizeof(Out));
        const auto fits = [bytes](const Chunk &chunk) {
            const qsizetype start
                = (chunk.used + qsizetype(alignof(Out)) - 1) / qsizetype(alignof(Out)) * qsizetype(alignof(Out));
            return start + bytes <= chunk.bytes ? start : -1;
        };
        if (chunks.empty() || fits(chunks.back()) < 0) {
            const qsizetype size = (std::max(bytes, kChunkBytes) + kLargePage - 1) / kLargePage * kLargePage;
            chunks.push_back(Chunk { largePages(size), size, 0 });
        }
        Chunk &chunk = chunks.back();
        const qsizetype start = fits(chunk);
        chunk.used = start + bytes;
        return { reinterpret_cast<Out *>(chunk.memory + start), chunks.size() - 1 };
    }

    char byteAt(qsizetype at) const
    {
        return blocks[size_t(at / kBlockBytes)][at % kBlockBytes];
    }

    void store(QByteArrayView piece)
    {
        qsizetype from = 0;
        while (from < piece.size()) {
            const qsizetype offset = size % kBlockBytes;
            if (offset == 0) {
                std::unique_ptr<char[], Free> block(largePages(kBlockBytes));
                const std::lock_guard lock(mutex);
                blocks.push_back(std::move(block));
            }
            const qsizetype count = std::min(piece.size() - from, kBlockBytes - offset);
            std::memcpy(blocks.back().get() + offset, piece.data() + from, size_t(count));
            from += count;
            size += count;
        }
    }

    void refuse()
    {
        const std::lock_guard lock(mutex);
        refused = true;
        stopped = true;
        pending.clear();
    }

    // A raw U+FEFF anywhere sends the body to Qt's reader (see slicesOf). Its last two bytes may
    // still be on their way: a lead byte that close to the end is looked at again later.
    bool holdsMark()
    {
        while (markSearched < size) {
            const qsizetype block = markSearched / kBlockBytes;
            const qsizetype offset = markSearched % kBlockBytes;
            const qsizetype length = std::min(kBlockBytes - offset, size - markSearched);
            const char *begin = blocks[size_t(block)].get() + offset;
            const void *found = std::memchr(begin, 0xEF, size_t(length));
            if (!found) {
                markSearched += length;
                continue;
            }
            const qsizetype lead = markSearched + (static_cast<const char *>(found) - begin);
            if (lead + 2 >= size) {
                markSearched = lead;
                return false;
            }
            if (byteAt(lead + 1) == '\xBB' && byteAt(lead + 2) == '\xBF')
                return true;
            markSearched = lead + 1;
        }
        return false;
    }

    void walk()
    {
        while (walked < size && !refused) {
            const qsizetype block = walked / kBlockBytes;
            const qsizetype offset = walked % kBlockBytes;
            const qsizetype length = std::min(kBlockBytes - offset, size - walked);
            walkPart(blocks[size_t(block)].get() + offset, length, walked);
            walked += length;
        }
    }

    // Bytes base .. base + length of the body, at data.
    void walkPart(const char *data, qsizetype length, qsizetype base)
    {
        for (qsizetype i = 0; i < length; ++i) {
            if (inString) {
                if (escaped) {
                    escaped = false;
                    continue;
                }
                i = stringStop(data, i, length);
                if (i == length)
                    return;
                if (data[i] == '\\')
                    escaped = true;
                else
                    inString = false;
                continue;
            }
            const char c = data[i];
            switch (phase) {
            case Phase::before:
                if (isBlank(c))
                    break;
                if (c != '[') {
                    refuse();
                    return;
                }
                phase = Phase::inside;
                depth = 1;
                listBegin = sliceBegin = base + i;
                break;
            case Phase::after:
                if (!isBlank(c)) {
                    refuse();
                    return;
                }
                break;
            case Phase::inside:
                switch (c) {
                case '"':
                    inString = true;
                    break;
                case '{':
                case '[':
                    ++depth;
                    break;
                case '}':
                case ']':
                    if (--depth == 0) {
                        if (c != ']') {
                            refuse();
                            return;
                        }
                        close(base + i, commas - sliceFirst + 1, sliceBegin == listBegin);
                        phase = Phase::after;
                    }
                    break;
                case ',':
                    if (depth == 1) {
                        ++commas;
                        if (base + i - sliceBegin >= sliceBytes)
                            close(base + i, commas - sliceFirst, false);
                    }
                    break;
                default:
                    break;
                }
                break;
            }
        }
    }

    // The next quote or backslash from i on, or length.
    static qsizetype stringStop(const char *data, qsizetype i, qsizetype length)
    {
#ifdef __SSE2__
        const __m128i quote = _mm_set1_epi8('"');
        const __m128i backslash = _mm_set1_epi8('\\');
        for (; i + 16 <= length; i += 16) {
            const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i *>(data + i));
            const int found
                = _mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi8(block, quote), _mm_cmpeq_epi8(block, backslash)));
            if (found != 0)
                return i + std::countr_zero(unsigned(found));
        }
#endif
        while (i < length && data[i] != '"' && data[i] != '\\')
            ++i;
        return i;
    }

    // The slice that ends at the boundary at end, holding the given number of elements by the
    // walk's count, goes to the readers.
    void close(qsizetype end, qsizetype elements, bool mayBeEmpty)
    {
        Slice slice;
        slice.begin = sliceBegin;
        slice.end = end;
        slice.firstElement = sliceFirst;
        slice.mayBeEmpty = mayBeEmpty;
        sliceBegin = end;
        sliceFirst = commas;

        std::unique_lock lock(mutex);
        if (stopped)
            return;
        slice.room = std::max<qsizetype>(elements, 1);
        std::tie(slice.records, slice.chunk) = room(slice.room);
        slices.push_back(std::move(slice));
        pending.push_back(slices.size() - 1);
        if (running >= threads)
            return;
        ++running;
        lock.unlock();
        try {
            WorkerPool::start([state = shared()] { state->read(); });
        } catch (...) {
            lock.lock();
            --running;
            throw;
        }
    }

    std::shared_ptr<State> shared();
    std::weak_ptr<State> self;

    // One reader: slices in the order they were closed, until none is left.
    void read()
    {
        simdjson::dom::parser parser;
        std::vector<char> copy;
        KeyFields<Record> keys;
        for (;;) {
            size_t index = 0;
            qsizetype begin = 0;
            qsizetype end = 0;
            qsizetype firstElement = 0;
            bool mayBeEmpty = false;
            Out *records = nullptr;
            qsizetype room = 0;
            std::vector<const char *> spanned;
            {
                std::lock_guard lock(mutex);
                if (pending.empty() || stopped) {
                    if (--running == 0)
                        idle.notify_all();
                    return;
                }
                index = pending.front();
                pending.pop_front();
                const Slice &slice = slices[index];
                begin = slice.begin;
                end = slice.end;
                firstElement = slice.firstElement;
                mayBeEmpty = slice.mayBeEmpty;
                records = slice.records;
                room = slice.room;
                for (qsizetype b = begin / kBlockBytes; b <= end / kBlockBytes; ++b)
                    spanned.push_back(blocks[size_t(b)].get());
            }

            bool refusedHere = false;
            std::exception_ptr failure;
            qsizetype made = 0;
            try {
                const qsizetype length = end - begin + 1;
                if (copy.size() < size_t(length) + simdjson::SIMDJSON_PADDING)
                    copy.resize(size_t(length) + simdjson::SIMDJSON_PADDING);
                for (qsizetype at = begin; at <= end;) {
                    const qsizetype offset = at % kBlockBytes;
                    const qsizetype count = std::min(kBlockBytes - offset, end + 1 - at);
                    std::memcpy(copy.data() + (at - begin),
                        spanned[size_t(at / kBlockBytes - begin / kBlockBytes)] + offset, size_t(count));
                    at += count;
                }
                copy[0] = '[';
                copy[size_t(length - 1)] = ']';
                simdjson::dom::element root;
                simdjson::dom::array list;
                if (parser.parse(reinterpret_cast<const uint8_t *>(copy.data()), size_t(length), false).get(root)
                        != simdjson::SUCCESS
                    || root.get_array().get(list) != simdjson::SUCCESS || (!mayBeEmpty && list.begin() == list.end())
                    || qsizetype(list.size()) > room) {
                    refusedHere = true;
                } else {
                    qsizetype element = firstElement;
                    for (const Element value : list) {
                        if (std::optional<Out> one = map(readRecord<Record>(value, element++, keys)))
                            new (records + made++) Out(*std::move(one));
                    }
                }
            } catch (...) {
                failure = std::current_exception();
            }

            std::lock_guard lock(mutex);
            Slice &slice = slices[index];
            slice.refused = refusedHere;
            slice.failure = failure;
            slice.made = made;
            if (refusedHere || failure) {
                stopped = true;
                pending.clear();
            }
        }
    }
};

template <class Record, class Out>
std::shared_ptr<typename XtreamListReader::MapStream<Record, Out>::State>
XtreamListReader::MapStream<Record, Out>::State::shared()
{
    return self.lock();
}

template <class Record, class Out>
XtreamListReader::MapStream<Record, Out>::MapStream(Map<Record, Out> map, qint64 maxBytes, Layout layout)
    : m_state(std::make_shared<State>(std::move(map), maxBytes, layout))
{
    m_state->self = m_state;
}

template <class Record, class Out> void XtreamListReader::MapStream<Record, Out>::stop()
{
    const std::lock_guard lock(m_state->mutex);
    m_state->stopped = true;
    m_state->pending.clear();
}

template <class Record, class Out> void XtreamListReader::MapStream<Record, Out>::receive(QByteArrayView piece)
{
    State &state = *m_state;
    state.store(piece);
    if (state.refused)
        return;
    if (state.size > state.maxBytes || state.holdsMark()) {
        state.refuse();
        return;
    }
    state.walk();
}

template <class Record, class Out> void XtreamListReader::MapStream<Record, Out>::finish()
{
    State &state = *m_state;
    state.finished = true;
    if (state.phase != State::Phase::after || state.inString)
        state.refuse();
}

template <class Record, class Out> std::optional<QList<Out>> XtreamListReader::MapStream<Record, Out>::take()
{
    State &state = *m_state;
    std::unique_lock lock(state.mutex);
    if (state.running > 0) {
        WorkerPool::Blocking blocking;
        state.idle.wait(lock, [&state] { return state.running == 0; });
    }
    if (state.refused || !state.finished)
        return std::nullopt;
    qsizetype total = 0;
    for (const typename State::Slice &slice : state.slices) {
        if (slice.refused)
            return std::nullopt;
        if (slice.failure)
            std::rethrow_exception(slice.failure);
        total += slice.made;
    }
    // The body is not needed any more, and the records are not held twice: each chunk goes as
    // soon as its last record has moved into the list.
    state.blocks.clear();
    state.size = 0;
    auto [header, slots] = allocateRecords<Out>(std::max<qsizetype>(total, 1));
    std::vector<qsizetype> to(state.slices.size() + 1, 0);
    for (size_t i = 0; i < state.slices.size(); ++i)
        to[i + 1] = to[i] + state.slices[i].made;
    // The moves are shared out like the reading: a part frees each chunk that holds only its
    // own slices once they have moved, and the chunks shared between parts go at the end.
    const qsizetype parts = std::clamp<qsizetype>(state.threads, 1, qsizetype(state.slices.size()));
    const auto movePart = [&state, &to, slots = slots, parts](qsizetype p) {
        const size_t first = state.slices.size() * size_t(p) / size_t(parts);
        const size_t end = state.slices.size() * size_t(p + 1) / size_t(parts);
        for (size_t i = first; i < end; ++i) {
            typename State::Slice &slice = state.slices[i];
            std::uninitialized_move_n(slice.records, slice.made, slots + to[i]);
            std::destroy_n(slice.records, slice.made);
            slice.made = 0;
            // The chunks' slices are neighbours: this one is the chunk's last, and the chunk
            // began in this part.
            const bool chunkEnds = i + 1 == state.slices.size() || state.slices[i + 1].chunk != slice.chunk;
            const bool chunkOwned = first == 0 || state.slices[first - 1].chunk != slice.chunk;
            if (chunkEnds && chunkOwned)
                std::free(std::exchange(state.chunks[slice.chunk].memory, nullptr));
        }
    };
    std::latch moved(parts - 1);
    for (qsizetype p = 1; p < parts; ++p) {
        WorkerPool::start([&movePart, &moved, p] {
            movePart(p);
            moved.count_down();
        });
    }
    movePart(0);
    {
        WorkerPool::Blocking blocking;
        moved.wait();
    }
    for (typename State::Chunk &chunk : state.chunks)
        std::free(std::exchange(chunk.memory, nullptr));
    return QList<Out>(QArrayDataPointer<Out>(header, slots, total));
}

template <class Record, class Out> QByteArray XtreamListReader::MapStream<Record, Out>::takeBody()
{
    State &state = *m_state;
    std::unique_lock lock(state.mutex);
    if (state.running > 0) {
        WorkerPool::Blocking blocking;
        state.idle.wait(lock, [&state] { return state.running == 0; });
    }
    QByteArray body;
    // Room for the padding that the readers add, so that it does not move the body again.
    body.reserve(state.size + qsizetype(simdjson::SIMDJSON_PADDING));
    for (size_t b = 0; b < state.blocks.size(); ++b) {
        const qsizetype begin = qsizetype(b) * State::kBlockBytes;
        body.append(state.blocks[b].get(), std::min(State::kBlockBytes, state.size - begin));
        state.blocks[b].reset();
    }
    state.blocks.clear();
    state.size = 0;
    return body;
}

template void XtreamListReader::forEach<XtreamCategoryDTO>(QByteArray,
    const std::function<void(XtreamCategoryDTO &&)> &, const std::function<void(qsizetype)> &,
    XtreamListReader::Layout);
template void XtreamListReader::forEach<XtreamLiveStreamDTO>(QByteArray,
    const std::function<void(XtreamLiveStreamDTO &&)> &, const std::function<void(qsizetype)> &,
    XtreamListReader::Layout);
template void XtreamListReader::forEach<XtreamVODStreamDTO>(QByteArray,
    const std::function<void(XtreamVODStreamDTO &&)> &, const std::function<void(qsizetype)> &,
    XtreamListReader::Layout);
template void XtreamListReader::forEach<XtreamSeriesDTO>(QByteArray, const std::function<void(XtreamSeriesDTO &&)> &,
    const std::function<void(qsizetype)> &, XtreamListReader::Layout);
template QList<Channel> XtreamListReader::mapList<XtreamLiveStreamDTO, Channel>(
    QByteArray, const Map<XtreamLiveStreamDTO, Channel> &, Layout);
template QList<VODItem> XtreamListReader::mapList<XtreamVODStreamDTO, VODItem>(
    QByteArray, const Map<XtreamVODStreamDTO, VODItem> &, Layout);
template QList<VODItem> XtreamListReader::mapList<XtreamSeriesDTO, VODItem>(
    QByteArray, const Map<XtreamSeriesDTO, VODItem> &, Layout);
template class XtreamListReader::MapStream<XtreamLiveStreamDTO, Channel>;
template class XtreamListReader::MapStream<XtreamVODStreamDTO, VODItem>;
template class XtreamListReader::MapStream<XtreamSeriesDTO, VODItem>;
