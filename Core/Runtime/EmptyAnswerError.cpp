#include "Core/Runtime/EmptyAnswerError.h"

QString EmptyAnswerError::debugDescription() const
{
    switch (m_case) {
    case Case::noProgrammes:
        return QStringLiteral("emptyAnswer(noProgrammes)");
    case Case::noChannels:
        return QStringLiteral("emptyAnswer(noChannels)");
    case Case::noItems:
        return QStringLiteral("emptyAnswer(noItems)");
    }
    return QStringLiteral("emptyAnswer");
}
