#pragma once

#include "Core/Records/XtreamAccountInfo.h"

#include <QCoro/QCoroTask>

// Sign-in at a portal, made from the typed server address (normalised), user name and password.
class XtreamAuthenticating
{
public:
    virtual ~XtreamAuthenticating() = default;

    // The account's status when the portal accepts the credentials; fails with an error whose
    // user message the sign-in shows. Credentials are stored only after this succeeded.
    virtual QCoro::Task<XtreamAccountInfo> authenticate() const = 0;
};
