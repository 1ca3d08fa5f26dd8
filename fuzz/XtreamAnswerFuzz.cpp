#include "Core/Runtime/JsonError.h"
#include "Network/Xtream/XtreamCategoryDTO.h"
#include "Network/Xtream/XtreamError.h"
#include "Network/Xtream/XtreamLiveStreamDTO.h"
#include "Network/Xtream/XtreamLoginResponse.h"
#include "Network/Xtream/XtreamSeriesDTO.h"
#include "Network/Xtream/XtreamSeriesInfoDTO.h"
#include "Network/Xtream/XtreamVODInfoDTO.h"
#include "Network/Xtream/XtreamVODStreamDTO.h"

#include <QByteArray>

#include <cstdint>

// A portal's answer as the client reads it; the first byte chooses which answer. Any body may be
// refused, but only with the reader's or the portal's own error.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0)
        return 0;
    const QByteArray body(reinterpret_cast<const char *>(data + 1), qsizetype(size - 1));
    try {
        switch (data[0] % 7) {
        case 0:
            XtreamLoginResponse::read(body);
            break;
        case 1:
            XtreamCategoryDTO::readList(body);
            break;
        case 2:
            XtreamLiveStreamDTO::readList(body);
            break;
        case 3:
            XtreamVODStreamDTO::readList(body);
            break;
        case 4:
            XtreamSeriesDTO::readList(body);
            break;
        case 5:
            XtreamVODInfoDTO::read(body);
            break;
        default:
            XtreamSeriesInfoDTO::read(body);
            break;
        }
    } catch (const JsonError &) {
    } catch (const XtreamError &) { }
    return 0;
}
