/*
 * Keeps one optional address and signals real changes; empty reported text becomes absent before
 * the two are compared.
 */
#include "UI/Shared/BackdropState.h"

BackdropState::BackdropState(QObject *parent)
    : QObject(parent)
{ }

void BackdropState::setUrl(const std::optional<QString> &url)
{
    if (url == m_url)
        return;
    m_url = url;
    Q_EMIT urlChanged();
}

void BackdropState::report(const QString &url)
{
    setUrl(url.isEmpty() ? std::nullopt : std::optional<QString>(url));
}
