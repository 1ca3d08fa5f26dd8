/*
 * Stores one item, a 16-byte random salt followed by the SHA-256 digest of salt and PIN, and
 * checks a PIN by hashing it again with the stored salt. The attempt record is separate: setting
 * or removing the PIN leaves it alone.
 */
#include "tests/support/FakePINStore.h"

#include <QCryptographicHash>
#include <QRandomGenerator>

namespace {

constexpr qsizetype kSaltSize = 16;

} // namespace

QByteArray FakePINStore::digest(const QByteArray &salt, const QString &pin)
{
    return QCryptographicHash::hash(salt + pin.toUtf8(), QCryptographicHash::Sha256);
}

bool FakePINStore::hasPIN() const
{
    if (failure)
        std::rethrow_exception(failure);
    return m_item.has_value();
}

void FakePINStore::setPIN(QString pin)
{
    if (failure)
        std::rethrow_exception(failure);
    QByteArray salt(kSaltSize, Qt::Uninitialized);
    // fillRange() counts 32-bit words, so 16 bytes take 4; the salt size must stay a multiple of 4
    // or its tail would remain uninitialized.
    QRandomGenerator::system()->fillRange(reinterpret_cast<quint32 *>(salt.data()), kSaltSize / 4);
    m_item = salt + digest(salt, pin);
}

bool FakePINStore::verifyPIN(QString pin)
{
    if (failure)
        std::rethrow_exception(failure);
    if (!m_item)
        return false;
    const QByteArray salt = m_item->left(kSaltSize);
    return m_item->mid(kSaltSize) == digest(salt, pin);
}

void FakePINStore::removePIN()
{
    if (failure)
        std::rethrow_exception(failure);
    m_item.reset();
}

PINAttempts FakePINStore::attempts() const
{
    if (failure)
        std::rethrow_exception(failure);
    return m_attempts;
}

void FakePINStore::setAttempts(PINAttempts attempts)
{
    // Counted before the failure check, so that a test also sees writes that threw.
    ++attemptWrites;
    if (failure)
        std::rethrow_exception(failure);
    m_attempts = attempts;
}
