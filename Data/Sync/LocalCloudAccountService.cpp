/*
 * Answers an account query with noAccount straight away, without waiting on anything.
 */
#include "Data/Sync/LocalCloudAccountService.h"

QCoro::Task<CloudAccountService::AccountAnswer> LocalCloudAccountService::accountStatus()
{
    AccountAnswer answer;
    answer.status = noAccount;
    co_return answer;
}
