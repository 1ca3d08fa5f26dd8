#include "Network/Guide/XMLTVParser.h"

#include "Core/Runtime/Text.h"

#include <QByteArrayView>
#include <QFileDevice>
#include <QSet>

#include <algorithm>
#include <bit>
#include <condition_variable>
#include <cstdint>
#include <cstring>
#include <deque>
#include <exception>
#include <expat.h>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <system_error>
#include <thread>
#include <unordered_map>
#include <utility>
#include <vector>

namespace {

constexpr qint64 kReadBlockSize = 65536;
// Open elements at most. A guide needs four levels (tv, programme, credits, actor); the rest is
// margin for extensions. Each open element costs the reader memory, so a guide nested without
// end must stop somewhere.
constexpr std::size_t kMaxDepth = 64;
// Bytes of one element's text at most; a title or a description is a few hundred.
constexpr std::size_t kMaxTextBytes = std::size_t(4) << 20;

XMLTVError outOfMemory()
{
    return XMLTVError::malformed(0, QStringLiteral("nicht genug Speicher"));
}

bool isAsciiDigit(char16_t c)
{
    return c >= u'0' && c <= u'9';
}

// The ordinary integer reading of a two-character field: an optional sign, then digits only.
std::optional<int> twoCharacterInteger(char16_t a, char16_t b)
{
    if (!isAsciiDigit(b))
        return std::nullopt;
    if (a == u'+' || a == u'-')
        return a == u'-' ? -(b - u'0') : b - u'0';
    if (!isAsciiDigit(a))
        return std::nullopt;
    return (a - u'0') * 10 + (b - u'0');
}

// One implementation for UTF-16 text and for ASCII bytes straight from the XML reader, which
// spares a conversion for each of the two time attributes of every programme.
template <typename Char> std::optional<Instant> parseTimeUnits(const Char *units, qsizetype size)
{
    const auto unit = [units](qsizetype i) { return char16_t(units[i]); };
    const auto blank = [&unit](qsizetype i) {
        const char16_t c = unit(i);
        // U+0020 is the only ASCII space separator; the category lookup is for the rest.
        return c < 0x80 ? c == u' ' || c == u'\t' : Text::isBlank(QChar(c));
    };

    qsizetype begin = 0;
    qsizetype end = size;
    while (begin < end && blank(begin))
        ++begin;
    while (end > begin && blank(end - 1))
        --end;
    qsizetype run = begin;
    while (run < end && isAsciiDigit(unit(run)))
        ++run;
    const qsizetype digits = run - begin;
    if (digits < 12 || digits > 14)
        return std::nullopt;

    const auto field = [&unit, begin](qsizetype at, qsizetype count) {
        qint64 value = 0;
        for (qsizetype i = 0; i < count; ++i)
            value = value * 10 + (unit(begin + at + i) - u'0');
        return value;
    };
    const qint64 year = field(0, 4);
    const qint64 month = field(4, 2);
    const qint64 day = field(6, 2);
    const qint64 hour = field(8, 2);
    const qint64 minute = field(10, 2);
    const qint64 second = digits == 14 ? field(12, 2) : digits == 13 ? field(12, 1) : 0;
    if (month < 1 || month > 12 || day < 1 || day > 31 || hour > 23 || minute > 59 || second > 60)
        return std::nullopt;

    qsizetype rest = run;
    while (rest < end && blank(rest))
        ++rest;
    qint64 offset = 0;
    if (rest < end) {
        if (end - rest != 5)
            return std::nullopt;
        const char16_t sign = unit(rest);
        if (sign != u'+' && sign != u'-')
            return std::nullopt;
        const auto hours = twoCharacterInteger(unit(rest + 1), unit(rest + 2));
        const auto minutes = twoCharacterInteger(unit(rest + 3), unit(rest + 4));
        if (!hours || !minutes)
            return std::nullopt;
        offset = qint64(*hours) * 3600 + qint64(*minutes) * 60;
        if (sign == u'-')
            offset = -offset;
    }

    // Days from the civil date, proleptic Gregorian; the day is not checked against the month,
    // so 31 April counts as 1 May.
    const qint64 y = month <= 2 ? year - 1 : year;
    const qint64 era = (y >= 0 ? y : y - 399) / 400;
    const qint64 yoe = y - era * 400;
    const qint64 mp = month > 2 ? month - 3 : month + 9;
    const qint64 doy = (153 * mp + 2) / 5 + day - 1;
    const qint64 doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    const qint64 days = era * 146097 + doe - 719468;
    return Instant(double(days * 86400 + hour * 3600 + minute * 60 + second - offset));
}

std::optional<Instant> parseTimeUtf8(const char *text)
{
    const qsizetype size = qsizetype(std::strlen(text));
    for (qsizetype i = 0; i < size; ++i) {
        if (static_cast<unsigned char>(text[i]) >= 0x80)
            return XMLTVParser::parseTime(Text::fromUtf8(text, size));
    }
    return parseTimeUnits(reinterpret_cast<const unsigned char *>(text), size);
}

std::optional<Url> iconAddress(const char *src)
{
    if (!src)
        return std::nullopt;
    return Url::parse(Text::fromUtf8(src));
}

const char *attribute(const XML_Char **attributes, const char *name)
{
    for (int i = 0; attributes[i]; i += 2) {
        if (std::strcmp(attributes[i], name) == 0)
            return attributes[i + 1];
    }
    return nullptr;
}

// The UTF-16 unit that a well-formed UTF-8 text begins with, as far as the rule for white space
// cares: a character outside the Basic Multilingual Plane begins with a surrogate, which is never
// white space.
char16_t firstUnit(const char *begin)
{
    const auto byte = [begin](int i) { return char16_t(static_cast<unsigned char>(begin[i])); };
    const char16_t lead = byte(0);
    if (lead < 0x80)
        return lead;
    if (lead < 0xE0)
        return char16_t(((lead & 0x1F) << 6) | (byte(1) & 0x3F));
    if (lead < 0xF0)
        return char16_t(((lead & 0x0F) << 12) | ((byte(1) & 0x3F) << 6) | (byte(2) & 0x3F));
    return char16_t(0xD800);
}

// The same for the unit it ends with: the last character's lead byte is found behind its
// continuation bytes.
char16_t lastUnit(const char *end)
{
    const char *lead = end - 1;
    while ((static_cast<unsigned char>(*lead) & 0xC0) == 0x80)
        --lead;
    return firstUnit(lead);
}

bool isWhitespaceOrNewline(char16_t unit)
{
    return Text::isWhitespaceOrNewline(QChar(unit));
}

// Element names are compared as written, case-sensitive.
enum class Kind : unsigned char { other, channel, programme, icon, displayName, title, subTitle, desc, category };

Kind classify(const char *name)
{
    switch (name[0]) {
    case 'c':
        if (std::strcmp(name, "channel") == 0)
            return Kind::channel;
        if (std::strcmp(name, "category") == 0)
            return Kind::category;
        break;
    case 'p':
        if (std::strcmp(name, "programme") == 0)
            return Kind::programme;
        break;
    case 'i':
        if (std::strcmp(name, "icon") == 0)
            return Kind::icon;
        break;
    case 'd':
        if (std::strcmp(name, "desc") == 0)
            return Kind::desc;
        if (std::strcmp(name, "display-name") == 0)
            return Kind::displayName;
        break;
    case 't':
        if (std::strcmp(name, "title") == 0)
            return Kind::title;
        break;
    case 's':
        if (std::strcmp(name, "sub-title") == 0)
            return Kind::subTitle;
        break;
    default:
        break;
    }
    return Kind::other;
}

// One shared text per distinct value of a field that guides repeat in programme after programme
// (the channel id, the category): a copy per programme cost an allocation on the reading thread
// and a release wherever the programme ends. Bounded, so that a guide whose every programme
// carries another value cannot make it grow without end; values beyond the bound are plain copies.
class TextTable
{
public:
    QString text(const char *utf8, std::size_t size)
    {
        const std::string_view key(utf8, size);
        // Programmes come channel by channel in most guides: the last value is the likely one.
        if (m_last && m_last->first == key)
            return m_last->second;
        const auto found = m_texts.find(key);
        if (found != m_texts.end()) {
            m_last = &*found;
            return found->second;
        }
        QString text = Text::fromUtf8(utf8, qsizetype(size));
        if (m_texts.size() < kMaxTexts)
            m_last = &*m_texts.emplace(std::string(key), text).first;
        return text;
    }

private:
    static constexpr std::size_t kMaxTexts = 8192;

    struct Hash
    {
        using is_transparent = void;
        std::size_t operator()(std::string_view text) const noexcept { return std::hash<std::string_view>()(text); }
    };

    std::unordered_map<std::string, QString, Hash, std::equal_to<>> m_texts;
    // Elements of the map keep their place when it grows.
    const std::pair<const std::string, QString> *m_last = nullptr;
};

// Programmes that the caller will drop anyway, recognised at their start tag so that they are
// never built: guides carry far more channels and days than a catalog asks for.
struct ProgrammeFilter
{
    // The wanted channel ids; none takes every channel.
    std::optional<QSet<QString>> channelIDs;
    // Those of them that are ASCII, as bytes: most ids are, and an ASCII attribute value decodes
    // to the same characters, so it is looked up without being decoded.
    QSet<QByteArray> asciiChannelIDs;
    Instant start;
    Instant end;

    // Whether a programme of the channel id whose attribute value is utf8 is wanted. Compared as
    // the text the programme will carry, so that an id reads the same with the filter as without.
    bool takesChannel(const char *utf8, std::size_t size) const
    {
        if (!channelIDs)
            return true;
        const QByteArrayView bytes(utf8, qsizetype(size));
        if (isAscii(bytes))
            return asciiChannelIDs.contains(QByteArray::fromRawData(utf8, qsizetype(size)));
        return channelIDs->contains(Text::fromUtf8(bytes));
    }

    static bool isAscii(QByteArrayView bytes)
    {
        return std::all_of(bytes.begin(), bytes.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
    }
};

} // namespace

struct XMLTVParser::ProgrammeBatch::Data
{
    // A text of a programme: absent; UTF-8 bytes at `at` in `bytes`; or, when its edges needed
    // the Unicode rule to trim, a text already decoded, at `at` in `decoded`.
    struct Text
    {
        enum class Form : unsigned char { absent, bytes, decoded };
        Form form = Form::absent;
        std::size_t at = 0;
        std::size_t size = 0;

        bool isPresent() const { return form != Form::absent; }
    };

    struct Programme
    {
        Text channelID;
        Instant start;
        Instant stop;
        Text title;
        Text subtitle;
        Text description;
        Text category;
        // The image address: one that is known to parse (decoded) or the last one not tried
        // yet (bytes), if any.
        Text icon;
    };

    std::string bytes;
    std::vector<Programme> programmes;
    QList<QString> decoded;

    void clear()
    {
        bytes.clear();
        programmes.clear();
        decoded.clear();
    }
};

struct XMLTVParser::ProgrammeBuilder::SharedTexts
{
    TextTable channelIDs;
    TextTable categories;
};

namespace {

using BatchData = XMLTVParser::ProgrammeBatch::Data;

QString textOf(const BatchData &batch, const BatchData::Text &text, TextTable *table = nullptr)
{
    if (text.form == BatchData::Text::Form::decoded)
        return batch.decoded.at(qsizetype(text.at));
    const char *bytes = batch.bytes.data() + text.at;
    return table ? table->text(bytes, text.size) : Text::fromUtf8(bytes, qsizetype(text.size));
}

std::optional<QString> optionalTextOf(const BatchData &batch, const BatchData::Text &text, TextTable *table = nullptr)
{
    if (!text.isPresent())
        return std::nullopt;
    return textOf(batch, text, table);
}

EPGProgramme buildProgramme(
    const BatchData &batch, const BatchData::Programme &read, XMLTVParser::ProgrammeBuilder::SharedTexts &shared)
{
    std::optional<Url> iconURL;
    if (read.icon.isPresent())
        iconURL = Url::parse(textOf(batch, read.icon));
    return EPGProgramme { textOf(batch, read.channelID, &shared.channelIDs), read.start, read.stop,
        textOf(batch, read.title), optionalTextOf(batch, read.subtitle), optionalTextOf(batch, read.description),
        optionalTextOf(batch, read.category, &shared.categories), std::move(iconURL) };
}

// A batch is handed over at this many bytes of text too, however few programmes it holds.
constexpr std::size_t kBatchBytes = std::size_t(1) << 20;

// Receives the reader's events for one run and builds channels and programmes from them.
class Delegate
{
public:
    // Programmes go one by one to onProgramme, or with onBatch in batches of batchSize that are
    // built elsewhere.
    Delegate(XMLTVParser::ChannelCallback onChannel, XMLTVParser::ProgrammeCallback onProgramme,
        const ProgrammeFilter *filter, XMLTVParser::ProgrammeBatchCallback onBatch = nullptr, qsizetype batchSize = 1)
        : m_onChannel(std::move(onChannel))
        , m_onProgramme(std::move(onProgramme))
        , m_onBatch(std::move(onBatch))
        , m_filter(filter)
        , m_batchSize(std::size_t(std::max<qsizetype>(batchSize, 1)))
        , m_parser(XML_ParserCreate(nullptr))
    {
        if (!m_parser)
            throw outOfMemory();
        // Guides name their DTD by address; nothing outside the document is ever read.
        XML_SetParamEntityParsing(m_parser, XML_PARAM_ENTITY_PARSING_NEVER);
        XML_SetUserData(m_parser, this);
        XML_SetElementHandler(m_parser, &Delegate::startElement, &Delegate::endElement);
    }

    ~Delegate() { XML_ParserFree(m_parser); }
    Delegate(const Delegate &) = delete;
    Delegate &operator=(const Delegate &) = delete;

    void parse(const char *data, qint64 size, bool final)
    {
        // XML_Parse takes an int length.
        constexpr qint64 kChunk = qint64(1) << 24;
        do {
            const qint64 step = std::min(size, kChunk);
            const bool last = final && step == size;
            check(XML_Parse(m_parser, data, int(step), last));
            data += step;
            size -= step;
        } while (size > 0);
    }

    // Reads and parses the next block of the file. False once the document has been read to
    // its end.
    bool advance(QIODevice &file)
    {
        XML_ParsingStatus status;
        XML_GetParsingStatus(m_parser, &status);
        if (status.parsing == XML_FINISHED)
            return false;
        void *buffer = XML_GetBuffer(m_parser, int(kReadBlockSize));
        if (!buffer)
            check(XML_STATUS_ERROR);
        const qint64 read = file.read(static_cast<char *>(buffer), kReadBlockSize);
        if (read < 0)
            throw XMLTVError::malformed(currentLine(), file.errorString());
        check(XML_ParseBuffer(m_parser, int(read), read == 0));
        return true;
    }

    // The line of the document where the reader stands, counted from the document's start even
    // when the reader began later in it (see setLineOffset).
    qint64 currentLine() const { return qint64(XML_GetCurrentLineNumber(m_parser)) + m_lineOffset; }

    // For a reader that was given the document from a later place on: the lines it did not see,
    // less those of what it was given in their stead.
    void setLineOffset(qint64 offset) { m_lineOffset = offset; }

    // Hands over the programmes read since the last batch, if any.
    void flush()
    {
        if (!m_batch || m_batch->programmes.empty())
            return;
        m_onBatch(XMLTVParser::ProgrammeBatch(std::move(m_batch)));
    }

private:
    struct ChannelBuilder
    {
        QString id;
        std::optional<QString> displayName;
        std::optional<Url> iconURL;
    };

    // A skipped programme still counts as open for the routing of icons, so that its icon never
    // lands on a channel, but it collects nothing and is never delivered.
    enum class ProgrammeState { none, open, skipped };

    void check(XML_Status status)
    {
        if (m_failure)
            std::rethrow_exception(m_failure);
        if (status == XML_STATUS_ERROR) {
            const XML_Error code = XML_GetErrorCode(m_parser);
            const XML_LChar *description = code == XML_ERROR_NONE ? nullptr : XML_ErrorString(code);
            throw XMLTVError::malformed(
                currentLine(), description ? Text::fromUtf8(description) : QStringLiteral("unbekannter Fehler"));
        }
    }

    // Exceptions must not unwind through the C reader: keep the first and stop the reader.
    template <typename Step> void guarded(Step step)
    {
        if (m_failure)
            return;
        try {
            step();
        } catch (...) {
            m_failure = std::current_exception();
            XML_StopParser(m_parser, XML_FALSE);
        }
    }

    static void XMLCALL startElement(void *self, const XML_Char *name, const XML_Char **attributes)
    {
        auto *delegate = static_cast<Delegate *>(self);
        delegate->guarded([&] { delegate->start(name, attributes); });
    }

    static void XMLCALL endElement(void *self, const XML_Char *)
    {
        auto *delegate = static_cast<Delegate *>(self);
        delegate->guarded([&] { delegate->end(); });
    }

    static void XMLCALL characters(void *self, const XML_Char *data, int size)
    {
        auto *delegate = static_cast<Delegate *>(self);
        delegate->guarded([&] { delegate->collect(data, size_t(size)); });
    }

    void collect(const XML_Char *data, std::size_t size)
    {
        if (size > kMaxTextBytes - m_text.size())
            throw XMLTVError::malformed(currentLine(), QStringLiteral("Text eines Elements zu lang"));
        m_text.append(data, size);
    }

    void start(const char *name, const XML_Char **attributes)
    {
        if (m_stack.size() >= kMaxDepth)
            throw XMLTVError::malformed(currentLine(), QStringLiteral("Elemente zu tief verschachtelt"));
        m_text.clear();
        const Kind kind = classify(name);
        switch (kind) {
        case Kind::channel:
            if (m_onChannel) {
                const char *id = attribute(attributes, "id");
                m_channel = ChannelBuilder { id ? Text::fromUtf8(id) : QString(), std::nullopt, std::nullopt };
            }
            break;
        case Kind::programme:
            startProgramme(attributes);
            break;
        case Kind::icon:
            if (m_programmeState == ProgrammeState::open) {
                programmeIcon(attribute(attributes, "src"));
            } else if (m_programmeState == ProgrammeState::none && m_channel && !m_channel->iconURL) {
                m_channel->iconURL = iconAddress(attribute(attributes, "src"));
            }
            break;
        default:
            break;
        }
        m_stack.push_back(kind);
        updateCollecting();
    }

    void startProgramme(const XML_Char **attributes)
    {
        // One pass over the attributes for the three that count; a document repeats none.
        const char *channel = nullptr;
        const char *start = nullptr;
        const char *stop = nullptr;
        for (int i = 0; attributes[i]; i += 2) {
            const char *name = attributes[i];
            if (name[0] == 'c' && !channel && std::strcmp(name, "channel") == 0)
                channel = attributes[i + 1];
            else if (name[0] == 's' && !start && std::strcmp(name, "start") == 0)
                start = attributes[i + 1];
            else if (name[0] == 's' && !stop && std::strcmp(name, "stop") == 0)
                stop = attributes[i + 1];
        }
        m_programmeState = ProgrammeState::skipped;
        if (!m_onProgramme && !m_onBatch)
            return;
        // Without a channel, a start or a stop the programme would be dropped at its end tag.
        if (!channel || !*channel || !start || !stop)
            return;
        const std::size_t channelSize = std::strlen(channel);
        if (m_filter && !m_filter->takesChannel(channel, channelSize))
            return;
        const auto startTime = parseTimeUtf8(start);
        const auto stopTime = parseTimeUtf8(stop);
        if (!startTime || !stopTime)
            return;
        if (m_filter && !(*stopTime > m_filter->start && *startTime < m_filter->end))
            return;
        m_programmeState = ProgrammeState::open;
        BatchData &batch = this->batch();
        m_programmeBytes = batch.bytes.size();
        m_programmeDecoded = batch.decoded.size();
        m_programme = BatchData::Programme { {}, *startTime, *stopTime, {}, {}, {}, {}, {} };
        m_programme.channelID = { BatchData::Text::Form::bytes, batch.bytes.size(), channelSize };
        batch.bytes.append(channel, channelSize);
        m_iconPending = false;
        m_iconFound = false;
    }

    BatchData &batch()
    {
        if (!m_batch) {
            m_batch = std::make_unique<BatchData>();
            m_batch->programmes.reserve(std::min<std::size_t>(m_batchSize, 4096));
            // A programme's texts take a few hundred bytes: growing the bytes step by step
            // copied them several times over.
            m_batch->bytes.reserve(std::min(kBatchBytes, m_batchSize * 384));
        }
        return *m_batch;
    }

    // The first image address that parses wins. Parsing is left to the builder, which runs
    // elsewhere: only when another address comes while one waits is the waiting one tried here,
    // so that a programme holds one untried address at most.
    void programmeIcon(const char *src)
    {
        if (m_iconFound || !src)
            return;
        if (m_iconPending) {
            QString pending = Text::fromUtf8(m_pendingIcon.data(), qsizetype(m_pendingIcon.size()));
            if (Url::parse(pending)) {
                m_foundIcon = std::move(pending);
                m_iconFound = true;
                m_iconPending = false;
                return;
            }
        }
        m_pendingIcon.assign(src);
        m_iconPending = true;
    }

    void end()
    {
        const Kind kind = m_stack.back();
        switch (kind) {
        case Kind::displayName:
            if (m_channel && !m_channel->displayName)
                takeValue(m_channel->displayName);
            break;
        case Kind::title:
            if (m_programmeState == ProgrammeState::open)
                takeText(m_programme.title);
            break;
        case Kind::subTitle:
            if (m_programmeState == ProgrammeState::open)
                takeText(m_programme.subtitle);
            break;
        case Kind::desc:
            if (m_programmeState == ProgrammeState::open)
                takeText(m_programme.description);
            break;
        case Kind::category:
            if (m_programmeState == ProgrammeState::open)
                takeText(m_programme.category);
            break;
        case Kind::channel:
            endChannel();
            break;
        case Kind::programme:
            endProgramme();
            break;
        case Kind::icon:
        case Kind::other:
            break;
        }
        m_text.clear();
        m_stack.pop_back();
        updateCollecting();
    }

    // The collected text without its white space at either end: ASCII white space is trimmed
    // on the bytes, and only a text that then still begins or ends with other white space needs
    // the Unicode rule, whose result decoded gets. Empty when nothing is left.
    std::string_view trimmedText(std::optional<QString> &decoded) const
    {
        const auto asciiWhitespace = [](char c) { return c == ' ' || (c >= '\t' && c <= '\r'); };
        const char *begin = m_text.data();
        const char *end = begin + m_text.size();
        while (begin < end && asciiWhitespace(*begin))
            ++begin;
        while (end > begin && asciiWhitespace(end[-1]))
            --end;
        if (begin == end)
            return {};
        if (isWhitespaceOrNewline(firstUnit(begin)) || isWhitespaceOrNewline(lastUnit(end))) {
            QString value = Text::trimmedWhitespaceAndNewlines(Text::fromUtf8(begin, end - begin));
            if (value.isEmpty())
                return {};
            decoded = std::move(value);
        }
        return std::string_view(begin, std::size_t(end - begin));
    }

    // The first non-empty occurrence wins; later and empty ones are ignored.
    void takeValue(std::optional<QString> &field)
    {
        if (field)
            return;
        std::optional<QString> decoded;
        const std::string_view text = trimmedText(decoded);
        if (decoded)
            field = std::move(decoded);
        else if (!text.empty())
            field = Text::fromUtf8(text.data(), qsizetype(text.size()));
    }

    // The same for a programme's text, which stays bytes in the batch until it is built.
    void takeText(BatchData::Text &field)
    {
        if (field.isPresent())
            return;
        std::optional<QString> decoded;
        const std::string_view text = trimmedText(decoded);
        BatchData &batch = this->batch();
        if (decoded) {
            field = { BatchData::Text::Form::decoded, std::size_t(batch.decoded.size()), 0 };
            batch.decoded.append(std::move(*decoded));
        } else if (!text.empty()) {
            field = { BatchData::Text::Form::bytes, batch.bytes.size(), text.size() };
            batch.bytes.append(text);
        }
    }

    void endChannel()
    {
        if (!m_channel)
            return;
        // A channel without an id is dropped silently.
        std::optional<EPGChannel> channel;
        if (!m_channel->id.isEmpty())
            channel = EPGChannel { m_channel->id, m_channel->displayName.value_or(m_channel->id), m_channel->iconURL };
        m_channel.reset();
        if (channel)
            m_onChannel(std::move(*channel));
    }

    void endProgramme()
    {
        const bool open = m_programmeState == ProgrammeState::open;
        m_programmeState = ProgrammeState::none;
        if (!open)
            return;
        BatchData &batch = this->batch();
        if (!m_programme.title.isPresent()) {
            // Dropped: what it left in the batch goes too.
            batch.bytes.resize(m_programmeBytes);
            batch.decoded.resize(qsizetype(m_programmeDecoded));
            return;
        }
        if (m_iconFound) {
            m_programme.icon = { BatchData::Text::Form::decoded, std::size_t(batch.decoded.size()), 0 };
            batch.decoded.append(std::exchange(m_foundIcon, QString()));
            m_iconFound = false;
        } else if (m_iconPending) {
            m_programme.icon = { BatchData::Text::Form::bytes, batch.bytes.size(), m_pendingIcon.size() };
            batch.bytes.append(m_pendingIcon);
            m_iconPending = false;
        }
        batch.programmes.push_back(m_programme);
        if (m_onProgramme) {
            EPGProgramme programme = buildProgramme(batch, batch.programmes.back(), m_shared);
            batch.clear();
            m_onProgramme(std::move(programme));
        } else if (batch.programmes.size() >= m_batchSize || batch.bytes.size() >= kBatchBytes) {
            flush();
        }
    }

    bool wantsText(Kind kind) const
    {
        const bool programmeOpen = m_programmeState == ProgrammeState::open;
        switch (kind) {
        case Kind::displayName:
            return m_channel && !m_channel->displayName;
        case Kind::title:
            return programmeOpen && !m_programme.title.isPresent();
        case Kind::subTitle:
            return programmeOpen && !m_programme.subtitle.isPresent();
        case Kind::desc:
            return programmeOpen && !m_programme.description.isPresent();
        case Kind::category:
            return programmeOpen && !m_programme.category.isPresent();
        default:
            return false;
        }
    }

    // The text that counts at an end tag is the character data since the last tag, so only the
    // innermost open element decides whether character data is worth collecting. Turning the
    // handler off elsewhere skips the white space between elements and every unwanted text.
    void updateCollecting()
    {
        const bool collect = !m_stack.empty() && wantsText(m_stack.back());
        if (collect != m_collecting) {
            XML_SetCharacterDataHandler(m_parser, collect ? &Delegate::characters : nullptr);
            m_collecting = collect;
        }
    }

    const XMLTVParser::ChannelCallback m_onChannel;
    const XMLTVParser::ProgrammeCallback m_onProgramme;
    const XMLTVParser::ProgrammeBatchCallback m_onBatch;
    const ProgrammeFilter *m_filter;
    const std::size_t m_batchSize;
    XML_Parser m_parser;
    std::optional<ChannelBuilder> m_channel;
    ProgrammeState m_programmeState = ProgrammeState::none;
    // The open programme; its texts are in the batch from m_programmeBytes and
    // m_programmeDecoded on.
    BatchData::Programme m_programme;
    std::size_t m_programmeBytes = 0;
    qsizetype m_programmeDecoded = 0;
    std::string m_pendingIcon;
    bool m_iconPending = false;
    QString m_foundIcon;
    bool m_iconFound = false;
    std::unique_ptr<BatchData> m_batch;
    // For programmes built here, one at a time.
    XMLTVParser::ProgrammeBuilder::SharedTexts m_shared;
    std::string m_text;
    std::vector<Kind> m_stack;
    bool m_collecting = false;
    std::exception_ptr m_failure;
    qint64 m_lineOffset = 0;
};

// Opens a guide device that is not open yet; the reader asks for whole blocks, so a file's own
// buffer would only add a copy.
bool openGuide(QIODevice &device)
{
    if (device.isOpen())
        return device.isReadable();
    QIODevice::OpenMode mode = QIODevice::ReadOnly;
    if (qobject_cast<QFileDevice *>(&device))
        mode |= QIODevice::Unbuffered;
    return device.open(mode);
}

QString nameOf(const QIODevice &device)
{
    if (const auto *file = qobject_cast<const QFileDevice *>(&device))
        return file->fileName();
    return QString();
}

ProgrammeFilter filterOf(const std::optional<QSet<QString>> &channelIDs, Instant intervalStart, Instant intervalEnd)
{
    ProgrammeFilter filter { channelIDs, {}, intervalStart, intervalEnd };
    if (channelIDs) {
        for (const QString &id : std::as_const(*channelIDs)) {
            if (std::all_of(id.begin(), id.end(), [](QChar c) { return c.unicode() < 0x80; }))
                filter.asciiChannelIDs.insert(id.toLatin1());
        }
    }
    return filter;
}

// The parallel road. One expat parser reads about 70 MB a second, far below what a disk or the
// inflating delivers, so the document is cut into parts just before a "<programme" tag, and each
// part is read by a parser of its own as a document of its own: the document's beginning up to
// the end of the root's start tag, the part, and the root's end tag. A cut in the wrong place
// (inside a comment, a CDATA section or a deeper element) leaves the part before it unbalanced,
// and that part fails. Parts are delivered in order, and only while every part before has been
// read without failure, which proves that each cut so far stood between two of the root's
// children. From the first part that fails on, one parser reads the rest as the plain road does,
// starting at that part's beginning (a proven cut), so that a malformed document fails where and
// how it fails on the plain road, after the same programmes.

// Bytes a part holds at least before it is cut at the next programme.
constexpr std::size_t kMaxPartBytes = std::size_t(64) << 20;

// Line breaks as the XML reader counts lines: a line feed, a carriage return and the pair of
// both each end one line. A part is always followed by "<", so a carriage return at its end ends
// a line.
qint64 lineBreaks(std::string_view bytes)
{
    // Eight bytes at a time: this runs over every byte of the guide.
    constexpr std::uint64_t kLow = 0x7F7F7F7F7F7F7F7FULL;
    constexpr std::uint64_t kLineFeeds = 0x0A0A0A0A0A0A0A0AULL;
    qint64 breaks = 0;
    const char *at = bytes.data();
    const char *const end = at + bytes.size();
    for (; end - at >= 8; at += 8) {
        std::uint64_t word;
        std::memcpy(&word, at, sizeof word);
        const std::uint64_t x = word ^ kLineFeeds;
        // The high bit of each byte that was a line feed.
        breaks += std::popcount(~(((x & kLow) + kLow) | x | kLow));
    }
    breaks += qint64(std::count(at, end, '\n'));
    for (std::size_t cr = bytes.find('\r'); cr != std::string_view::npos; cr = bytes.find('\r', cr + 1)) {
        if (cr + 1 == bytes.size() || bytes[cr + 1] != '\n')
            ++breaks;
    }
    return breaks;
}

// A part's bytes: read over at once, so grown without being cleared first.
class Bytes
{
public:
    Bytes() = default;
    Bytes(Bytes &&other) noexcept
        : m_data(std::move(other.m_data))
        , m_size(std::exchange(other.m_size, 0))
        , m_capacity(std::exchange(other.m_capacity, 0))
    { }
    Bytes &operator=(Bytes &&other) noexcept
    {
        m_data = std::move(other.m_data);
        m_size = std::exchange(other.m_size, 0);
        m_capacity = std::exchange(other.m_capacity, 0);
        return *this;
    }

    std::string_view view() const { return std::string_view(m_data.get(), m_size); }
    std::size_t size() const { return m_size; }
    bool empty() const { return m_size == 0; }
    char *data() { return m_data.get(); }

    // Keeps the first bytes; those beyond what it held are undefined until written.
    void resize(std::size_t size)
    {
        if (size > m_capacity) {
            const std::size_t capacity = std::max(size, m_capacity + m_capacity / 2);
            std::unique_ptr<char[]> data(new char[capacity]);
            if (m_size > 0)
                std::memcpy(data.get(), m_data.get(), m_size);
            m_data = std::move(data);
            m_capacity = capacity;
        }
        m_size = size;
    }

private:
    std::unique_ptr<char[]> m_data;
    std::size_t m_size = 0;
    std::size_t m_capacity = 0;
};

// Whether a "<programme" tag begins at at; the byte after the name must be there to tell.
bool programmeStartsAt(std::string_view bytes, std::size_t at)
{
    static constexpr std::string_view kTag = "<programme";
    if (at + kTag.size() >= bytes.size() || bytes.substr(at, kTag.size()) != kTag)
        return false;
    const char next = bytes[at + kTag.size()];
    return next == ' ' || next == '\t' || next == '\r' || next == '\n' || next == '>' || next == '/';
}

// Where a part that begins at the start of bytes ends: before the last "<programme" tag from
// from on that begins within about size bytes, or else before the first one after them. npos
// when there is none yet.
std::size_t cutAt(std::string_view bytes, std::size_t from, std::size_t size)
{
    const std::size_t within = std::min(bytes.size(), size + 16);
    std::size_t end = within;
    // Each step looks back only as far as the next '<': memrchr under AddressSanitizer checks its
    // whole range first, which made this quadratic in text full of tags.
    while (end > from) {
        const std::size_t found = bytes.rfind('<', end - 1);
        if (found == std::string_view::npos || found < from)
            break;
        end = found;
        if (programmeStartsAt(bytes, end))
            return end;
    }
    for (std::size_t at = std::max(from, within); at < bytes.size(); ++at) {
        const void *found = std::memchr(bytes.data() + at, '<', bytes.size() - at);
        if (!found)
            break;
        at = std::size_t(static_cast<const char *>(found) - bytes.data());
        if (programmeStartsAt(bytes, at))
            return at;
    }
    return std::string_view::npos;
}

// The document's beginning that every part after the first is read behind.
struct DocumentHead
{
    // Bytes up to the end of the root's start tag.
    std::size_t rootEnd = 0;
    std::string rootName;
};

// The head of a document whose parts can be read apart, if it is one: an ASCII-compatible
// encoding (the cuts are found in the bytes) and no internal DTD subset (its entities would be
// expanded in every part, and the reader's guard against expansion counts per parser).
std::optional<DocumentHead> documentHead(std::string_view bytes)
{
    if (bytes.size() < 2 || bytes[0] == '\0' || bytes[1] == '\0' || static_cast<unsigned char>(bytes[0]) == 0xFE
        || static_cast<unsigned char>(bytes[0]) == 0xFF)
        return std::nullopt;
    struct Scan
    {
        XML_Parser parser;
        bool internalSubset = false;
        std::optional<DocumentHead> head;
    };
    XML_Parser parser = XML_ParserCreate(nullptr);
    if (!parser)
        throw std::bad_alloc();
    Scan scan { parser, false, std::nullopt };
    XML_SetParamEntityParsing(parser, XML_PARAM_ENTITY_PARSING_NEVER);
    XML_SetUserData(parser, &scan);
    XML_SetStartDoctypeDeclHandler(
        parser, [](void *data, const XML_Char *, const XML_Char *, const XML_Char *, int hasInternalSubset) {
            if (hasInternalSubset)
                static_cast<Scan *>(data)->internalSubset = true;
        });
    XML_SetStartElementHandler(parser, [](void *data, const XML_Char *name, const XML_Char **) {
        auto *scan = static_cast<Scan *>(data);
        const XML_Index at = XML_GetCurrentByteIndex(scan->parser);
        const int count = XML_GetCurrentByteCount(scan->parser);
        if (at >= 0 && count > 0)
            scan->head = DocumentHead { std::size_t(at) + std::size_t(count), name };
        XML_StopParser(scan->parser, XML_FALSE);
    });
    const std::size_t size = std::min<std::size_t>(bytes.size(), std::size_t(1) << 30);
    XML_Parse(parser, bytes.data(), int(size), XML_FALSE);
    XML_ParserFree(parser);
    // A root written as an empty element closes the document with its start tag.
    if (scan.internalSubset || !scan.head || scan.head->rootEnd < 2 || scan.head->rootEnd > bytes.size()
        || bytes[scan.head->rootEnd - 2] == '/')
        return std::nullopt;
    return scan.head;
}

// One part of the document and, once read, what its reader found.
struct Part
{
    Bytes bytes;
    // The first part begins the document and is read without the head in front; the last one
    // ends it and is read without the root's end tag behind.
    bool first = false;
    bool last = false;

    std::vector<XMLTVParser::ProgrammeBatch> batches;
    qint64 breaks = 0;
    bool failed = false;
    bool done = false;
};

// The parsers that read parts on threads of their own while the calling thread reads the
// document on and hands the finished parts over in order.
class PartReaders
{
public:
    PartReaders(
        int count, const ProgrammeFilter &filter, qsizetype batchSize, std::string_view head, std::string_view rootName)
        : m_filter(filter)
        , m_batchSize(batchSize)
        , m_head(head)
        , m_tail("</" + std::string(rootName) + ">")
    {
        m_threads.reserve(std::size_t(count));
        try {
            for (int i = 0; i < count; ++i)
                m_threads.emplace_back([this] { work(); });
        } catch (const std::system_error &) {
            // Fewer threads than asked for read the parts; none leaves them to the plain road.
        }
    }

    ~PartReaders()
    {
        {
            const std::lock_guard lock(m_mutex);
            m_stopping = true;
        }
        m_work.notify_all();
        for (std::thread &thread : m_threads)
            thread.join();
    }

    PartReaders(const PartReaders &) = delete;
    PartReaders &operator=(const PartReaders &) = delete;

    int count() const { return int(m_threads.size()); }

    void submit(std::shared_ptr<Part> part)
    {
        {
            const std::lock_guard lock(m_mutex);
            m_queue.push_back(std::move(part));
        }
        m_work.notify_one();
    }

    bool isDone(const Part &part)
    {
        const std::lock_guard lock(m_mutex);
        return part.done;
    }

    void waitFor(const Part &part)
    {
        std::unique_lock lock(m_mutex);
        m_done.wait(lock, [&part] { return part.done; });
    }

private:
    void work()
    {
        for (;;) {
            std::shared_ptr<Part> part;
            {
                std::unique_lock lock(m_mutex);
                m_work.wait(lock, [this] { return m_stopping || !m_queue.empty(); });
                if (m_stopping)
                    return;
                part = std::move(m_queue.front());
                m_queue.pop_front();
            }
            read(*part);
            {
                const std::lock_guard lock(m_mutex);
                part->done = true;
            }
            m_done.notify_all();
        }
    }

    // Whatever goes wrong in a part only marks it failed: the plain road reads it again and
    // finds out what the failure is.
    void read(Part &part) const
    {
        try {
            part.breaks = lineBreaks(part.bytes.view());
            Delegate delegate(
                nullptr, nullptr, &m_filter,
                [&part](XMLTVParser::ProgrammeBatch batch) { part.batches.push_back(std::move(batch)); }, m_batchSize);
            if (!part.first)
                delegate.parse(m_head.data(), qint64(m_head.size()), false);
            // The reader copies what it is given into a buffer of its own: small pieces keep
            // that buffer small and in the cache.
            const char *bytes = part.bytes.view().data();
            qint64 left = qint64(part.bytes.size());
            do {
                const qint64 step = std::min(left, kReadBlockSize);
                left -= step;
                delegate.parse(bytes, step, part.last && left == 0);
                bytes += step;
            } while (left > 0);
            if (!part.last)
                delegate.parse(m_tail.data(), qint64(m_tail.size()), true);
            delegate.flush();
        } catch (...) {
            part.failed = true;
            part.batches.clear();
        }
    }

    const ProgrammeFilter &m_filter;
    const qsizetype m_batchSize;
    const std::string_view m_head;
    const std::string m_tail;
    std::mutex m_mutex;
    std::condition_variable m_work;
    std::condition_variable m_done;
    std::deque<std::shared_ptr<Part>> m_queue;
    bool m_stopping = false;
    std::vector<std::thread> m_threads;
};

// The plain road from a place in the document where nothing but the root is open: head (empty
// at the document's start) and the bytes already read from there go to one parser, then the rest
// of the device. readFailure is the device's description when reading it on has already failed.
void readOnPlainly(QIODevice &guide, const ProgrammeFilter &filter, qsizetype batchSize,
    const XMLTVParser::ProgrammeBatchCallback &onBatch, std::string_view head, qint64 lineOffset,
    const std::vector<std::string_view> &read, bool atEnd, const std::optional<QString> &readFailure)
{
    std::unique_ptr<Delegate> delegate;
    try {
        delegate = std::make_unique<Delegate>(nullptr, nullptr, &filter, onBatch, batchSize);
    } catch (const std::bad_alloc &) {
        throw outOfMemory();
    }
    delegate->setLineOffset(lineOffset);
    try {
        if (!head.empty())
            delegate->parse(head.data(), qint64(head.size()), false);
        for (const std::string_view bytes : read)
            delegate->parse(bytes.data(), qint64(bytes.size()), false);
        if (readFailure)
            throw XMLTVError::malformed(delegate->currentLine(), *readFailure);
        if (atEnd)
            delegate->parse(nullptr, 0, true);
        else
            while (delegate->advance(guide)) { }
    } catch (const XMLTVError &) {
        delegate->flush();
        throw;
    } catch (const std::bad_alloc &) {
        delegate->flush();
        throw outOfMemory();
    }
    delegate->flush();
}

void readInParallel(QIODevice &guide, const ProgrammeFilter &filter, qsizetype batchSize,
    const XMLTVParser::ProgrammeBatchCallback &onBatch, XMLTVParser::ParallelReading reading)
{
    const std::size_t partBytes = std::size_t(std::max<qsizetype>(reading.partBytes, 1));
    const int readerCount
        = reading.readers > 0 ? reading.readers : std::max(1, int(std::thread::hardware_concurrency()));

    Bytes current;
    // Buffers of parts handed over, kept for the parts to come: fresh ones cost a page fault
    // per page.
    std::vector<Bytes> spare;
    bool atEnd = false;
    std::optional<QString> readFailure;
    // Reads on until current holds target bytes or the device is done.
    const auto fill = [&](std::size_t target) {
        while (!atEnd && !readFailure && current.size() < target) {
            const std::size_t had = current.size();
            current.resize(std::max(target, had + std::size_t(kReadBlockSize)));
            const qint64 read = guide.read(current.data() + had, qint64(current.size() - had));
            current.resize(had + std::size_t(std::max<qint64>(read, 0)));
            if (read < 0)
                readFailure = guide.errorString();
            else if (read == 0)
                atEnd = true;
        }
    };

    fill(partBytes);
    const std::optional<DocumentHead> head = documentHead(current.view());
    if (!head) {
        readOnPlainly(guide, filter, batchSize, onBatch, {}, 0, { current.view() }, atEnd, readFailure);
        return;
    }
    const std::string headBytes(current.view().substr(0, head->rootEnd));
    const qint64 headBreaks = lineBreaks(headBytes);

    PartReaders readers(readerCount, filter, batchSize, headBytes, head->rootName);
    if (readers.count() == 0) {
        readOnPlainly(guide, filter, batchSize, onBatch, {}, 0, { current.view() }, atEnd, readFailure);
        return;
    }
    std::deque<std::shared_ptr<Part>> parts;
    // Line breaks of the parts handed over so far.
    qint64 breaksBefore = 0;
    bool first = true;

    // The parts still pending from the first on, then what is read but not cut yet, go to the
    // plain road.
    const auto readOnFromFirstPending = [&] {
        std::vector<std::string_view> read;
        for (const std::shared_ptr<Part> &part : parts)
            read.push_back(part->bytes.view());
        read.push_back(current.view());
        const bool fromStart = parts.empty() ? first : parts.front()->first;
        readOnPlainly(guide, filter, batchSize, onBatch, fromStart ? std::string_view() : headBytes,
            fromStart ? 0 : breaksBefore - headBreaks, read, atEnd, readFailure);
    };
    // Hands the first part over. False when it failed: the plain road reads on from it.
    const auto handOver = [&] {
        Part &part = *parts.front();
        readers.waitFor(part);
        if (part.failed)
            return false;
        for (XMLTVParser::ProgrammeBatch &batch : part.batches)
            onBatch(std::move(batch));
        breaksBefore += part.breaks;
        spare.push_back(std::move(part.bytes));
        parts.pop_front();
        return true;
    };

    for (;;) {
        fill(std::max(partBytes, current.size() + 1));
        if (readFailure)
            break;
        std::size_t cut = atEnd && current.size() <= partBytes
            ? current.size()
            : cutAt(current.view(), first ? head->rootEnd : 1, partBytes);
        if (cut == std::string_view::npos) {
            if (atEnd)
                cut = current.size();
            else if (current.size() < kMaxPartBytes)
                continue;
            else
                break;
        }
        const bool last = cut == current.size();
        auto part = std::make_shared<Part>();
        part->first = first;
        part->last = last;
        if (last) {
            part->bytes = std::move(current);
        } else {
            // The part keeps the buffer; what follows the cut (mostly a programme at most)
            // moves to the next one.
            Bytes next;
            if (!spare.empty()) {
                next = std::move(spare.back());
                spare.pop_back();
            }
            next.resize(current.size() - cut);
            std::memcpy(next.data(), current.view().data() + cut, current.size() - cut);
            current.resize(cut);
            part->bytes = std::exchange(current, std::move(next));
        }
        first = false;
        parts.push_back(part);
        readers.submit(std::move(part));
        // Parts that are ready go over at once; the reading waits once enough are pending.
        while (!parts.empty() && (parts.size() > std::size_t(readers.count()) + 1 || readers.isDone(*parts.front()))) {
            if (!handOver()) {
                readOnFromFirstPending();
                return;
            }
        }
        if (last)
            break;
    }
    while (!parts.empty()) {
        if (!handOver()) {
            readOnFromFirstPending();
            return;
        }
    }
    // No cut for too long, or the device failed: the plain road reads on from here.
    if (readFailure || !current.empty())
        readOnFromFirstPending();
}

} // namespace

void XMLTVParser::parse(
    const QByteArray &document, const ChannelCallback &onChannel, const ProgrammeCallback &onProgramme)
{
    try {
        Delegate delegate(onChannel, onProgramme, nullptr);
        delegate.parse(document.constData(), document.size(), true);
    } catch (const std::bad_alloc &) {
        throw outOfMemory();
    }
}

void XMLTVParser::parse(QIODevice &device, const ChannelCallback &onChannel, const ProgrammeCallback &onProgramme)
{
    if (!openGuide(device))
        throw XMLTVError::unreadableFile(nameOf(device));
    try {
        Delegate delegate(onChannel, onProgramme, nullptr);
        while (delegate.advance(device)) { }
    } catch (const std::bad_alloc &) {
        throw outOfMemory();
    }
}

std::optional<Instant> XMLTVParser::parseTime(QStringView text)
{
    return parseTimeUnits(text.utf16(), text.size());
}

XMLTVParser::ProgrammeBatch::ProgrammeBatch() = default;

XMLTVParser::ProgrammeBatch::ProgrammeBatch(std::unique_ptr<Data> data)
    : m_data(std::move(data))
{ }

XMLTVParser::ProgrammeBatch::ProgrammeBatch(ProgrammeBatch &&) noexcept = default;
XMLTVParser::ProgrammeBatch &XMLTVParser::ProgrammeBatch::operator=(ProgrammeBatch &&) noexcept = default;
XMLTVParser::ProgrammeBatch::~ProgrammeBatch() = default;

XMLTVParser::ProgrammeBuilder::ProgrammeBuilder()
    : m_shared(std::make_unique<SharedTexts>())
{ }

XMLTVParser::ProgrammeBuilder::~ProgrammeBuilder() = default;

QList<EPGProgramme> XMLTVParser::ProgrammeBuilder::build(const ProgrammeBatch &batch)
{
    QList<EPGProgramme> programmes;
    const BatchData *data = batch.data();
    if (!data)
        return programmes;
    // Running out of memory here is the reading's failure as much as in the reader itself.
    try {
        programmes.reserve(qsizetype(data->programmes.size()));
        for (const BatchData::Programme &read : data->programmes)
            programmes.append(buildProgramme(*data, read, *m_shared));
    } catch (const std::bad_alloc &) {
        throw outOfMemory();
    }
    return programmes;
}

void XMLTVParser::programmeBatches(QIODevice &guide, const std::optional<QSet<QString>> &channelIDs,
    Instant intervalStart, Instant intervalEnd, qsizetype batchSize, const ProgrammeBatchCallback &onBatch)
{
    const ProgrammeFilter filter = filterOf(channelIDs, intervalStart, intervalEnd);
    if (!openGuide(guide))
        throw XMLTVError::unreadableFile(nameOf(guide));
    std::unique_ptr<Delegate> delegate;
    try {
        delegate = std::make_unique<Delegate>(nullptr, nullptr, &filter, onBatch, batchSize);
    } catch (const std::bad_alloc &) {
        throw outOfMemory();
    }
    try {
        while (delegate->advance(guide)) { }
    } catch (const XMLTVError &) {
        // The programmes before the failure come first.
        delegate->flush();
        throw;
    } catch (const std::bad_alloc &) {
        delegate->flush();
        throw outOfMemory();
    }
    delegate->flush();
}

void XMLTVParser::parallelProgrammeBatches(QIODevice &guide, const std::optional<QSet<QString>> &channelIDs,
    Instant intervalStart, Instant intervalEnd, qsizetype batchSize, const ProgrammeBatchCallback &onBatch,
    ParallelReading reading)
{
    const ProgrammeFilter filter = filterOf(channelIDs, intervalStart, intervalEnd);
    if (!openGuide(guide))
        throw XMLTVError::unreadableFile(nameOf(guide));
    try {
        readInParallel(guide, filter, batchSize, onBatch, reading);
    } catch (const std::bad_alloc &) {
        throw outOfMemory();
    }
}
