#include "Core/Rules/ContentIdentity.h"

#include <algorithm>
#include <vector>

namespace {

QSet<QString> setOf(const auto &names)
{
    QSet<QString> set;
    for (const QStringView name : names)
        set.insert(name.toString());
    return set;
}

// One code point at `at`; a lone surrogate counts as U+FFFD.
char32_t readCodePoint(QStringView text, qsizetype &at)
{
    const char16_t unit = text.at(at).unicode();
    ++at;
    if (QChar::isHighSurrogate(unit) && at < text.size() && QChar::isLowSurrogate(text.at(at).unicode()))
        return QChar::surrogateToUcs4(unit, text.at(at++).unicode());
    if (QChar::isSurrogate(unit))
        return 0xFFFD;
    return unit;
}

// Compares by Unicode scalar values; UTF-16 code-unit order would put characters above
// U+FFFF before those from U+E000 to U+FFFF.
int compareCodePoints(QStringView a, QStringView b)
{
    qsizetype i = 0;
    qsizetype j = 0;
    while (i < a.size() && j < b.size()) {
        const char32_t x = readCodePoint(a, i);
        const char32_t y = readCodePoint(b, j);
        if (x != y)
            return x < y ? -1 : 1;
    }
    if (i < a.size())
        return 1;
    return j < b.size() ? -1 : 0;
}

QString composed(const QString &text)
{
    const bool ascii = std::all_of(text.cbegin(), text.cend(), [](QChar c) { return c.unicode() < 0x80; });
    return ascii ? text : text.normalized(QString::NormalizationForm_C);
}

// Characters written plain in the rebuilt query. "+" stays plain (decoding takes it as an
// ordinary character, so "+" and "%2B" read the same anyway) and so does "=" inside a value
// (only the first "=" of an item splits it). Changing either choice changes stored identifiers.
bool keptInKey(char16_t c, bool inValue)
{
    if ((c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9'))
        return true;
    switch (c) {
    case u'-':
    case u'.':
    case u'_':
    case u'~':
    case u'!':
    case u'$':
    case u'\'':
    case u'(':
    case u')':
    case u'*':
    case u',':
    case u';':
    case u':':
    case u'/':
    case u'?':
    case u'@':
    case u'+':
        return true;
    case u'=':
        return inValue;
    default:
        return false;
    }
}

void appendKeyEncoded(QString &out, QStringView text, bool inValue)
{
    qsizetype at = 0;
    while (at < text.size()) {
        const char16_t unit = text.at(at).unicode();
        if (keptInKey(unit, inValue)) {
            out.append(QChar(unit));
            ++at;
            continue;
        }
        const qsizetype start = at;
        readCodePoint(text, at);
        out.append(Url::percentEncode(text.mid(start, at - start)));
    }
}

// FNV-1a fed with the UTF-8 bytes of a text as it is being read, so that a key can be hashed
// without being built.
class KeyHasher
{
public:
    void byte(quint64 value)
    {
        m_hash ^= value;
        m_hash *= ContentIdentity::kHashPrime;
    }

    // ASCII, lower-cased.
    void loweredAscii(QStringView text)
    {
        for (const QChar c : text) {
            char16_t unit = c.unicode();
            if (unit >= u'A' && unit <= u'Z')
                unit += u'a' - u'A';
            byte(unit);
        }
    }

    void text(QStringView text)
    {
        qsizetype at = 0;
        while (at < text.size()) {
            const char32_t cp = readCodePoint(text, at);
            if (cp < 0x80) {
                byte(cp);
            } else if (cp < 0x800) {
                byte(0xC0 | (cp >> 6));
                byte(0x80 | (cp & 0x3F));
            } else if (cp < 0x10000) {
                byte(0xE0 | (cp >> 12));
                byte(0x80 | ((cp >> 6) & 0x3F));
                byte(0x80 | (cp & 0x3F));
            } else {
                byte(0xF0 | (cp >> 18));
                byte(0x80 | ((cp >> 12) & 0x3F));
                byte(0x80 | ((cp >> 6) & 0x3F));
                byte(0x80 | (cp & 0x3F));
            }
        }
    }

    qint64 value() const { return qint64(m_hash & ContentIdentity::kHashMask); }

private:
    quint64 m_hash = ContentIdentity::kHashOffsetBasis;
};

bool isAsciiText(QStringView text)
{
    return std::all_of(text.begin(), text.end(), [](QChar c) { return c.unicode() < 0x80; });
}

bool equalsLoweredAscii(QStringView ascii, QStringView lower)
{
    if (ascii.size() != lower.size())
        return false;
    for (qsizetype i = 0; i < ascii.size(); ++i) {
        char16_t c = ascii[i].unicode();
        if (c >= u'A' && c <= u'Z')
            c += u'a' - u'A';
        if (c != lower[i].unicode())
            return false;
    }
    return true;
}

// The non-empty pieces of a path between slashes: the first four, and how many there are, up
// to five.
struct PathPieces
{
    QStringView pieces[4];
    qsizetype count = 0;

    explicit PathPieces(QStringView path)
    {
        for (qsizetype at = 0; at < path.size() && count <= 4;) {
            const qsizetype slash = path.indexOf(u'/', at);
            const qsizetype end = slash < 0 ? path.size() : slash;
            if (end > at) {
                if (count < 4)
                    pieces[count] = path.sliced(at, end - at);
                ++count;
            }
            at = end + 1;
        }
    }
};

// The stream id of an Xtream address's last piece: the first non-empty piece between dots, or
// the whole last piece when it is dots only.
QStringView xtreamStreamID(QStringView last)
{
    qsizetype begin = 0;
    while (begin < last.size() && last.at(begin) == u'.')
        ++begin;
    if (begin == last.size())
        return last;
    const qsizetype dot = last.indexOf(u'.', begin);
    return last.sliced(begin, (dot < 0 ? last.size() : dot) - begin);
}

// The stable hash of the normalized key, read off the address without building the key, for
// the addresses that nearly every playlist has: a path without escapes and either the Xtream
// form or an ASCII host without a query. None for every other address, whose key is built.
std::optional<qint64> hashWithoutKey(const Url &url)
{
    const QStringView path = url.pathView();
    if (path.contains(u'%'))
        return std::nullopt;
    const PathPieces path4(path);
    if (path4.count == 4) {
        const QStringView kind = path4.pieces[0];
        // Lower-casing outside ASCII is left to the key.
        if (!isAsciiText(kind))
            return std::nullopt;
        for (const QStringView known : ContentIdentity::kXtreamPathKinds) {
            if (equalsLoweredAscii(kind, known)) {
                KeyHasher hasher;
                hasher.loweredAscii(kind);
                hasher.byte('/');
                hasher.text(xtreamStreamID(path4.pieces[3]));
                return hasher.value();
            }
        }
    }

    const std::optional<QStringView> host = url.hostView();
    const std::optional<QStringView> query = url.queryView();
    if ((host && (!isAsciiText(*host) || host->contains(u'%'))) || (query && !query->isEmpty()) || !url.pathIsEncoded())
        return std::nullopt;
    KeyHasher hasher;
    if (host)
        hasher.loweredAscii(*host);
    if (const std::optional<QStringView> port = url.portView(); port && !port->isEmpty()) {
        qsizetype zeros = 0;
        while (zeros < port->size() - 1 && port->at(zeros) == u'0')
            ++zeros;
        hasher.byte(':');
        hasher.loweredAscii(port->sliced(zeros));
    }
    // Every character of an encoded path is ASCII, kept as written.
    hasher.text(path);
    return hasher.value();
}

struct SortedItem
{
    QString name;
    QString value;
    const Url::QueryItem *item;
};

} // namespace

const QSet<QString> &ContentIdentity::xtreamPathKinds()
{
    static const QSet<QString> set = setOf(kXtreamPathKinds);
    return set;
}

const QSet<QString> &ContentIdentity::volatileQueryNames()
{
    static const QSet<QString> set = setOf(kVolatileQueryNames);
    return set;
}

QString ContentIdentity::normalizedKey(const Url &url)
{
    const QString decodedPath = url.decodedPath();
    const PathPieces path(decodedPath);
    if (path.count == 4) {
        const QString kind = path.pieces[0].toString().toLower();
        if (xtreamPathKinds().contains(kind))
            return kind + u'/' + xtreamStreamID(path.pieces[3]).toString();
    }

    QString key = url.decodedHost().value_or(QString()).toLower();
    const QString port = url.port().value_or(QString());
    if (!port.isEmpty()) {
        qsizetype zeros = 0;
        while (zeros < port.size() - 1 && port.at(zeros) == u'0')
            ++zeros;
        key.append(u':').append(QStringView(port).mid(zeros));
    }
    key += url.encodedPath();

    const QList<Url::QueryItem> items = url.queryItems();
    std::vector<SortedItem> kept;
    kept.reserve(size_t(items.size()));
    for (const Url::QueryItem &item : items) {
        if (!volatileQueryNames().contains(item.name.toLower()))
            kept.push_back({ composed(item.name), composed(item.value.value_or(QString())), &item });
    }
    if (kept.empty())
        return key;
    std::stable_sort(kept.begin(), kept.end(), [](const SortedItem &a, const SortedItem &b) {
        const int byName = compareCodePoints(a.name, b.name);
        return byName != 0 ? byName < 0 : compareCodePoints(a.value, b.value) < 0;
    });
    key += u'?';
    for (size_t i = 0; i < kept.size(); ++i) {
        if (i > 0)
            key += u'&';
        appendKeyEncoded(key, kept[i].item->name, false);
        if (kept[i].item->value) {
            key += u'=';
            appendKeyEncoded(key, *kept[i].item->value, true);
        }
    }
    return key;
}

qint64 ContentIdentity::stableHash(QStringView text)
{
    KeyHasher hasher;
    hasher.text(text);
    return hasher.value();
}

qint64 ContentIdentity::stableHash(const Url &url)
{
    if (const std::optional<qint64> hash = hashWithoutKey(url))
        return *hash;
    return stableHash(normalizedKey(url));
}

QString ContentIdentity::channelID(const Url &url)
{
    quint64 value = quint64(stableHash(url));
    // Base 36 of a 64-bit value takes 13 digits at most; written from the back, allocated once.
    QChar digits[16];
    qsizetype first = 16;
    do {
        digits[--first] = kIdentifierDigits.at(qsizetype(value % 36));
        value /= 36;
    } while (value != 0);
    QString id;
    id.reserve(kChannelIDPrefix.size() + 16 - first);
    id.append(kChannelIDPrefix).append(QStringView(digits + first, 16 - first));
    return id;
}

QString ContentIdentity::migrateChannelID(const QString &storedID)
{
    if (!storedID.contains(u"://"))
        return storedID;
    const auto url = Url::parse(storedID);
    if (!url || !url->scheme() || url->host().value_or(QString()).isEmpty())
        return storedID;
    return channelID(*url);
}
