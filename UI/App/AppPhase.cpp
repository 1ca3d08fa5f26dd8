/*
 * Builds the two phases that carry a payload, each setting only the field its case uses.
 */
#include "UI/App/AppPhase.h"

#include <utility>

AppPhase AppPhase::live(Profile profile)
{
    AppPhase phase(Case::live);
    phase.m_profile = std::move(profile);
    return phase;
}

AppPhase AppPhase::failed(QString message)
{
    AppPhase phase(Case::failed);
    phase.m_message = std::move(message);
    return phase;
}
