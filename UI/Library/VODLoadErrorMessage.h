#pragma once

#include <QString>

#include <exception>

// The user's text for any failure on the library side: the failure's own message when it has one
// (portal, playlist, missing credentials, store), else a general one.
QString vodLoadErrorMessage(const std::exception_ptr &failure);

// The failure's description for a log line: its own message, redacted, or the general one.
QString vodErrorDescription(const std::exception_ptr &failure);
