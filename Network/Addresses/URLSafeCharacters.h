#pragma once

#include <QString>
#include <QStringView>

// The unreserved characters of RFC 3986, the only ones left as they are when a user name, a
// password, a parameter value or a file extension goes into a portal address. Everything else,
// "/", "@", ":", "+", "%", "?", "#", "&", "=" and the blank included, is percent-encoded, so a
// secret can never change the shape of the address it is put in.
class URLSafeCharacters
{
public:
    // "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-._~": made once on first use
    // and read-only afterwards, so every thread may share it.
    static const QString &characters();

    // The text as UTF-8, every byte outside the set written as "%" and two upper-case hex digits
    // (a blank becomes %20, never "+"). Never fails: a lone surrogate is taken as U+FFFD.
    static QString percentEncode(QStringView text);
};
