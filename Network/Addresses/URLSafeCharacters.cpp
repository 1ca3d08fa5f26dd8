#include "Network/Addresses/URLSafeCharacters.h"

#include "Core/Runtime/Url.h"

const QString &URLSafeCharacters::characters()
{
    static const QString set = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-._~");
    return set;
}

QString URLSafeCharacters::percentEncode(QStringView text)
{
    // Url::percentEncode keeps exactly this set; one encoder for the whole program.
    return Url::percentEncode(text);
}
