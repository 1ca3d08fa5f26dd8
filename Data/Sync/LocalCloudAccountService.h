#pragma once

#include "Data/Sync/CloudAccountService.h"

// This platform has no cloud account the user data could be mirrored to: the account is always
// missing and no mirroring event ever happens.
class LocalCloudAccountService final : public CloudAccountService
{
    Q_OBJECT

public:
    using CloudAccountService::CloudAccountService;

    QCoro::Task<AccountAnswer> accountStatus() override;
};
