#pragma once

#include <QList>
#include <QMetaType>
#include <QString>
#include <QStringView>
#include <QUrl>

#include <optional>

// An address as the source wrote it. QUrl rewrites text (lower-cased hosts, re-encoded paths),
// and channel identities, deep links and stream addresses need the original, so this value
// keeps the text untouched and only records where each RFC 3986 component lies in it.
//
// Parsing rule: the text is an RFC 3986 URI reference (appendix B split, authority as in
// section 3.2), read leniently the way playlists are written:
// - characters that may not stand in an address (blanks, non-ASCII, "<", "|", a "%" without two
//   hexadecimal digits, ...) are accepted and kept; toQUrl() and encodedPath() encode them;
// - the user info ends at the last "@" of the authority, so a password may hold "@" and ":".
// The text is refused (no value) when it cannot be split into components:
// - it contains a control character (U+0000 to U+001F or U+007F);
// - a ":" stands before the first "/", "?" and "#" but the text in front of it is not a scheme
//   (a letter, then letters, digits, "+", "-", "."); RFC 3986 allows no ":" in the first
//   segment of a relative reference;
// - the host is a bracketed literal that is unclosed or not an IPv6 address (with an optional
//   "%25" zone) or IPvFuture, or is followed by anything but ":" and the port;
// - the host holds "[" or "]" outside such a literal;
// - the port holds anything but ASCII digits (an empty port, as in "http://h:/", is allowed).
// The empty text is refused too: although RFC 3986 allows the empty reference, a source that
// writes "" means "no address".
class Url
{
public:
    // One item of a query, decoded; "+" is an ordinary character, not a blank.
    struct QueryItem
    {
        QString name;
        std::optional<QString> value;

        friend bool operator==(const QueryItem &, const QueryItem &) = default;
    };

    // The components as written in the text (percent-encoded as the text has them). An absent
    // optional is a component that the text does not have; a present empty one is written
    // with its delimiter only ("http://h:/" has an empty port, "http://h/?" an empty query).
    struct Components
    {
        std::optional<QString> scheme;
        std::optional<QString> userInfo;
        std::optional<QString> host;
        std::optional<QString> port;
        QString path;
        std::optional<QString> query;
        std::optional<QString> fragment;

        friend bool operator==(const Components &, const Components &) = default;
    };

    // The empty relative reference.
    Url() = default;

    static std::optional<Url> parse(const QString &text);
    // Writes the components into one text and parses it again. None when they do not form an
    // address that reads back into the same components: a user info or port without a host,
    // a path that does not start with "/" behind an authority, a path starting with "//"
    // without one, an invalid scheme, or a component holding another component's delimiter.
    static std::optional<Url> fromComponents(const Components &components);
    // A "file://" address of an absolute local path; the path is percent-encoded as needed.
    static std::optional<Url> fromLocalFile(const QString &path);

    const QString &text() const { return m_text; }
    Components components() const;

    std::optional<QString> scheme() const { return component(m_scheme); }
    bool hasScheme() const { return m_scheme.present(); }
    bool hasAuthority() const { return m_host.present(); }
    std::optional<QString> userInfo() const { return component(m_userInfo); }
    // User and password split at the first ":" of the user info, as written (still encoded).
    std::optional<QString> user() const;
    std::optional<QString> password() const;
    // As written: still percent-encoded, letter case kept, brackets of an IP literal included.
    std::optional<QString> host() const { return component(m_host); }
    std::optional<QString> decodedHost() const;
    // Host, port and query as written, without a copy, valid while this address lives.
    std::optional<QStringView> hostView() const { return componentView(m_host); }
    std::optional<QStringView> portView() const { return componentView(m_port); }
    std::optional<QStringView> queryView() const { return componentView(m_query); }
    // The port text as written ("08" stays "08"); present but empty for "http://h:/".
    std::optional<QString> port() const { return component(m_port); }
    // The port's value when it has digits and lies in 0 ... 65535.
    std::optional<int> portNumber() const;
    QString path() const { return m_text.mid(m_path.at, m_path.size); }
    // The same without a copy, valid while this address lives.
    QStringView pathView() const { return QStringView(m_text).mid(m_path.at, m_path.size); }
    QString decodedPath() const;
    // The path with every character that may not stand in a path percent-encoded (UTF-8,
    // upper-case hex); escapes already in the text stay as written.
    QString encodedPath() const;
    // Whether encodedPath() gives the path exactly as written, so that a caller may read
    // pathView() instead.
    bool pathIsEncoded() const;
    // The last component of the decoded path, as for a file path: trailing slashes are
    // ignored, a path of slashes only gives "/", an empty path gives the empty text.
    QString lastPathComponent() const;
    // Raw, without the "?".
    std::optional<QString> query() const { return component(m_query); }
    // Items in query order, split at "&" and at the first "=" of each item, then decoded. No
    // query and an empty query give no items; an empty piece ("a&&b") gives an item with an
    // empty name and no value.
    QList<QueryItem> queryItems() const;
    std::optional<QString> fragment() const { return component(m_fragment); }

    bool isLocalFile() const;
    // The decoded path of a "file" address; the empty text for any other address.
    QString toLocalFile() const;

    // Copies with one component replaced; the new text is given as it is to be written
    // (already percent-encoded). None when the result would not be an address.
    std::optional<Url> withPath(const QString &encodedPath) const;
    std::optional<Url> withQuery(const std::optional<QString> &encodedQuery) const;
    // Takes a decoded path and encodes what may not stand in a path ("%" included).
    std::optional<Url> withDecodedPath(QStringView decodedPath) const;

    // For the network layer only: the text with every character that may not stand in its
    // component percent-encoded, read by QUrl in strict mode (tolerant mode when strict fails).
    QUrl toQUrl() const;

    // Leaves exactly the 66 unreserved characters of RFC 3986 (A-Z a-z 0-9 - . _ ~) as they are
    // and writes every other UTF-8 byte as %XX with upper-case hex. A lone surrogate is taken
    // as U+FFFD, so encoding never fails.
    static QString percentEncode(QStringView text);
    // Resolves %XX escapes whose bytes form UTF-8; an escape that is invalid or not part of a
    // valid UTF-8 sequence stays as written.
    static QString percentDecode(QStringView text);
    // Query text of items, each name and value encoded with percentEncode: "a=1&b&c=".
    static QString queryText(const QList<QueryItem> &items);

    friend bool operator==(const Url &a, const Url &b) { return a.m_text == b.m_text; }

private:
    struct Span
    {
        qsizetype at = -1;
        qsizetype size = 0;

        bool present() const { return at >= 0; }
    };

    std::optional<QString> component(Span span) const
    {
        if (!span.present())
            return std::nullopt;
        return m_text.mid(span.at, span.size);
    }

    std::optional<QStringView> componentView(Span span) const
    {
        if (!span.present())
            return std::nullopt;
        return QStringView(m_text).mid(span.at, span.size);
    }

    QString m_text;
    Span m_scheme;
    Span m_userInfo;
    Span m_host;
    Span m_port;
    Span m_path { 0, 0 };
    Span m_query;
    Span m_fragment;
};

size_t qHash(const Url &url, size_t seed = 0) noexcept;

Q_DECLARE_METATYPE(Url)
