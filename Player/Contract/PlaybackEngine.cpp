/*
 * Creates the event stream with the engine and finishes it on destruction, which releases a
 * waiting consumer.
 */
#include "Player/Contract/PlaybackEngine.h"

PlaybackEngine::PlaybackEngine(QObject *parent)
    : QObject(parent)
    , m_events(std::make_shared<PlaybackEventStream>())
{ }

PlaybackEngine::~PlaybackEngine()
{
    m_events->finish();
}
