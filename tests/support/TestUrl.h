#pragma once

#include "Core/Runtime/Url.h"

#include <QString>
#include <QtGlobal>

// An address written into a test. One that does not parse is a mistake in the test itself, so it
// stops the run instead of failing somewhere later.
inline Url url(const QString &text)
{
    const std::optional<Url> parsed = Url::parse(text);
    if (!parsed)
        qFatal("test address does not parse: %s", qPrintable(text));
    return *parsed;
}
