/*
 * Both checks look only at the raw bytes, and size is tested first, so a body that is too large
 * fails as unexpectedResponse even when it is also cut short.
 */
#include "Network/Xtream/XtreamDecoding.h"

#include "Network/Http/URLError.h"

void XtreamDecoding::requireAnswerSize(const QByteArray &body, qint64 maxBytes)
{
    if (body.size() > maxBytes)
        throw XtreamError::unexpectedResponse();
    if (isCutShort(body))
        throw XtreamError::network(URLError::networkConnectionLost);
}

bool XtreamDecoding::isCutShort(const QByteArray &body)
{
    const auto isSpace = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; };
    qsizetype first = 0;
    // A byte order mark before the answer is read as the readers read it: passed over.
    if (body.startsWith("\xEF\xBB\xBF"))
        first = 3;
    while (first < body.size() && isSpace(body.at(first)))
        ++first;
    qsizetype last = body.size() - 1;
    while (last > first && isSpace(body.at(last)))
        --last;
    // Nothing but blanks is not a cut list; the reader is left to refuse it.
    if (first >= body.size())
        return false;
    const char opening = body.at(first);
    if (opening != '[' && opening != '{')
        return false;
    // A lone "[" counts as cut, and so does [{"a":1} because it ends in "}" where "]" is due.
    return last == first || body.at(last) != (opening == '[' ? ']' : '}');
}
