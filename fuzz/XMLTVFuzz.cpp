#include "Core/Runtime/Text.h"
#include "Network/Guide/XMLTVError.h"
#include "Network/Guide/XMLTVParser.h"

#include <QByteArray>

#include <cstdint>

// A guide as a source sends it. The reader may refuse it, but only with its own error: nothing
// else may escape, however deep the nesting or long the text.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray document = QByteArray::fromRawData(reinterpret_cast<const char *>(data), qsizetype(size));
    try {
        XMLTVParser::parse(
            document, [](EPGChannel) {}, [](EPGProgramme) {});
    } catch (const XMLTVError &) { }
    if (size <= 64)
        XMLTVParser::parseTime(Text::fromUtf8(document));
    return 0;
}
