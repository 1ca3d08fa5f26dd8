#pragma once

#include "Core/Runtime/Url.h"

#include <QString>

// Turns the server address typed at sign-in into the base address stored with the credentials,
// from which every portal address is built.
class XtreamServerURL
{
public:
    // "scheme://host" or "scheme://host:port": the scheme ("http" or "https") and the host lower-
    // cased, the port as its decimal number when one is written (a default port stays), and
    // nothing else: user info, path, query and fragment are dropped. Text without "://" anywhere
    // is taken as an "http" address. An empty port ("h:") counts as none.
    // Throws XtreamError::invalidServerURL when nothing but blanks is given, when the text is not
    // an address, the scheme is another one or missing, the host is missing or empty, the port
    // lies outside 0 ... 65535, or the host cannot stand in a request address.
    static Url normalize(const QString &input);
};
