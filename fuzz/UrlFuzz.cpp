#include "Core/Rules/ContentIdentity.h"
#include "Core/Runtime/Text.h"
#include "Core/Runtime/Url.h"

#include <cstdint>
#include <cstdlib>

// An address as a playlist or a portal writes it. What parses must give components that build
// the same address again, decoding must undo encoding for every text, and the channel identity
// read off the address must be that of the key built from it.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString text = Text::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
    if (Url::percentDecode(Url::percentEncode(text)) != text)
        std::abort();
    Url::percentDecode(text);
    if (const std::optional<Url> url = Url::parse(text)) {
        url->decodedPath();
        url->encodedPath();
        url->lastPathComponent();
        url->queryItems();
        url->portNumber();
        url->toQUrl();
        const std::optional<Url> rebuilt = Url::fromComponents(url->components());
        if (!rebuilt || rebuilt->components() != url->components())
            std::abort();
        if (ContentIdentity::stableHash(*url) != ContentIdentity::stableHash(ContentIdentity::normalizedKey(*url)))
            std::abort();
    }
    return 0;
}
