#include "Network/Xtream/XtreamServerURL.h"

#include "Core/Runtime/Text.h"
#include "Network/Xtream/XtreamError.h"

Url XtreamServerURL::normalize(const QString &input)
{
    QString text = Text::trimmedWhitespaceAndNewlines(input);
    if (text.isEmpty())
        throw XtreamError::invalidServerURL();
    // Only the presence of "://" matters, wherever it stands: text that carries one inside its
    // query gets no prefix and then fails for want of a scheme.
    if (!text.contains(QStringLiteral("://")))
        text.prepend(QStringLiteral("http://"));

    const std::optional<Url> parsed = Url::parse(text);
    if (!parsed || !parsed->scheme())
        throw XtreamError::invalidServerURL();
    const QString scheme = parsed->scheme()->toLower();
    if (scheme != QStringLiteral("http") && scheme != QStringLiteral("https"))
        throw XtreamError::invalidServerURL();
    const std::optional<QString> host = parsed->host();
    if (!host || host->isEmpty())
        throw XtreamError::invalidServerURL();

    Url::Components components;
    components.scheme = scheme;
    components.host = host->toLower();
    const std::optional<QString> port = parsed->port();
    if (port && !port->isEmpty()) {
        const std::optional<int> number = parsed->portNumber();
        if (!number)
            throw XtreamError::invalidServerURL();
        components.port = QString::number(*number);
    }

    const std::optional<Url> result = Url::fromComponents(components);
    // Url keeps characters that may not stand in a host (blanks, "<", ...); the network layer
    // could not send such an address, so it is refused here, where the user can still fix it.
    if (!result || !result->toQUrl().isValid() || result->toQUrl().host().isEmpty())
        throw XtreamError::invalidServerURL();
    return *result;
}
