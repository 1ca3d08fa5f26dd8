#include "Network/Xtream/XtreamDecoding.h"

void XtreamDecoding::requireAnswerSize(const QByteArray &body, qint64 maxBytes)
{
    if (body.size() > maxBytes)
        throw XtreamError::unexpectedResponse();
}
