/*
 * Keeps the PIN's digest and the record of failed attempts as two separate JSON items of one
 * keychain service. setPIN writes a salted digest with its parameters; verifyPIN reads them back
 * through loadStored, derives a digest from the given PIN in the same way and compares the two.
 * Nothing is cached, so each call goes to the keychain and can block or throw. verifyPIN neither
 * reads nor changes the attempts, so counting failures and honouring a lock-out are up to the
 * caller.
 */
#include "Data/Keychain/KeychainPINStore.h"

#include "Data/Keychain/KeychainError.h"
#include "Data/Keychain/KeychainItems.h"

#include <QCryptographicHash>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRandomGenerator>

#include <cmath>
#include <gcrypt.h>

namespace {

const QString kSalt = QStringLiteral("salt");
const QString kHash = QStringLiteral("hash");
const QString kAlgorithm = QStringLiteral("algorithm");
const QString kIterations = QStringLiteral("iterations");
const QString kPbkdf2 = QStringLiteral("pbkdf2-sha256");
const QString kFailedAttempts = QStringLiteral("failedAttempts");
const QString kLockoutUntil = QStringLiteral("lockoutUntil");

// Strict standard Base64; anything else in the item means it was not written by this store.
std::optional<QByteArray> base64(const QJsonValue &value)
{
    if (!value.isString())
        return std::nullopt;
    const auto decoded
        = QByteArray::fromBase64Encoding(value.toString().toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded)
        return std::nullopt;
    return *decoded;
}

// Takes the same time for every pair of equal length, so a wrong PIN reveals nothing through
// how long the comparison ran.
bool equalInConstantTime(const QByteArray &a, const QByteArray &b)
{
    if (a.size() != b.size())
        return false;
    // Collects the differing bits of all bytes without leaving early. 0x41 against 0x43 gives
    // 0x02, and no later byte can clear that bit again.
    unsigned char difference = 0;
    for (qsizetype i = 0; i < a.size(); ++i)
        difference |= static_cast<unsigned char>(a[i] ^ b[i]);
    return difference == 0;
}

} // namespace

KeychainPINStore::KeychainPINStore(QString service, QString account, QString attemptsAccount)
    : m_service(std::move(service))
    , m_account(std::move(account))
    , m_attemptsAccount(std::move(attemptsAccount))
{ }

QByteArray KeychainPINStore::hashPIN(const QString &pin, const QByteArray &salt, int iterations)
{
    // libgcrypt expects this call before its other functions are used; the static runs it once,
    // even when several threads arrive together.
    static const bool ready = gcry_check_version(nullptr) != nullptr;
    Q_UNUSED(ready);
    const QByteArray pinBytes = pin.toUtf8();
    // May start uninitialized because the derivation either fills all 32 bytes or the function
    // throws. The size of this array is also the digest length requested.
    QByteArray key(hashLength, Qt::Uninitialized);
    // An empty PIN is legal; the library wants a non-null pointer even for no bytes.
    static const char empty = 0;
    const gpg_error_t error = gcry_kdf_derive(pinBytes.isEmpty() ? &empty : pinBytes.constData(),
        size_t(pinBytes.size()), GCRY_KDF_PBKDF2, GCRY_MD_SHA256, salt.constData(), size_t(salt.size()),
        static_cast<unsigned long>(iterations), size_t(key.size()), key.data());
    if (error != 0)
        throw KeychainError::unexpectedStatus(qint32(gcry_err_code(error)));
    return key;
}

QByteArray KeychainPINStore::legacyHashPIN(const QString &pin, const QByteArray &salt)
{
    QCryptographicHash hash(QCryptographicHash::Sha256);
    // Salt first, then PIN: the other order would give another digest, and items of the older form
    // would no longer verify.
    hash.addData(salt);
    hash.addData(pin.toUtf8());
    return hash.result();
}

std::optional<KeychainPINStore::Stored> KeychainPINStore::loadStored() const
{
    const std::optional<QByteArray> data = KeychainItems::find(m_service, m_account);
    // A missing item means that no PIN is set. A damaged one throws instead, so hasPIN never
    // reports it as "no PIN".
    if (!data)
        return std::nullopt;
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(*data, &parseError);
    if (parseError.error != QJsonParseError::NoError || !document.isObject())
        throw KeychainError::corruptData();
    const QJsonObject object = document.object();
    const auto salt = base64(object.value(kSalt));
    const auto hash = base64(object.value(kHash));
    if (!salt || !hash)
        throw KeychainError::corruptData();
    Stored stored { *salt, *hash, std::nullopt };
    // Either key alone marks the current form, so an item that has lost one of them counts as
    // corrupt and is not taken for the older form.
    if (object.contains(kAlgorithm) || object.contains(kIterations)) {
        const QJsonValue rounds = object.value(kIterations);
        const double count = rounds.toDouble(-1);
        // A value that is not a number became -1 above and fails here. 210000 passes; 0 is too
        // small, and 1000.5 fails because the cast gives 1000. The range is tested before the
        // cast, which therefore cannot overflow.
        if (object.value(kAlgorithm).toString() != kPbkdf2 || !rounds.isDouble() || count < 1
            || count > std::numeric_limits<int>::max() || count != double(qint64(count)))
            throw KeychainError::corruptData();
        stored.iterations = int(count);
    }
    return stored;
}

bool KeychainPINStore::hasPIN() const
{
    return loadStored().has_value();
}

void KeychainPINStore::setPIN(QString pin)
{
    // Each call draws a new salt, so setting the same PIN again gives a different digest.
    QByteArray salt(saltLength, Qt::Uninitialized);
    QRandomGenerator::system()->generate(salt.begin(), salt.end());
    QJsonObject object;
    object.insert(kSalt, QString::fromLatin1(salt.toBase64()));
    object.insert(kHash, QString::fromLatin1(hashPIN(pin, salt, iterations).toBase64()));
    object.insert(kAlgorithm, kPbkdf2);
    // Stored with the item because verifyPIN uses this number and not the constant: items written
    // with 210000 still verify after the constant changes.
    object.insert(kIterations, iterations);
    // Replaced in one call: a refused write keeps the old PIN, so locked groups stay locked.
    KeychainItems::replace(m_service, m_account, QJsonDocument(object).toJson(QJsonDocument::Compact));
}

bool KeychainPINStore::verifyPIN(QString pin)
{
    const std::optional<Stored> stored = loadStored();
    if (!stored)
        return false;
    // Both digest forms are 32 bytes long, so another length can never match; the answer is false,
    // without an exception and before the slow derivation.
    if (stored->hash.size() != hashLength)
        return false;
    const QByteArray given
        = stored->iterations ? hashPIN(pin, stored->salt, *stored->iterations) : legacyHashPIN(pin, stored->salt);
    return equalInConstantTime(given, stored->hash);
}

void KeychainPINStore::removePIN()
{
    // Removes the PIN item only; the attempts item stays as it is.
    KeychainItems::remove(m_service, m_account);
}

PINAttempts KeychainPINStore::attempts() const
{
    const std::optional<QByteArray> data = KeychainItems::find(m_service, m_attemptsAccount);
    if (!data)
        return PINAttempts();
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(*data, &parseError);
    if (parseError.error != QJsonParseError::NoError || !document.isObject())
        throw KeychainError::corruptData();
    const QJsonObject object = document.object();
    const QJsonValue count = object.value(kFailedAttempts);
    const QJsonValue until = object.value(kLockoutUntil);
    // The count is required: 3 passes, while -1, 2.5 or a missing key is corrupt. lockoutUntil may
    // be absent, but a JSON null is neither undefined nor a number and is rejected.
    if (!count.isDouble() || count.toDouble() < 0 || count.toDouble() != double(count.toInteger())
        || !(until.isUndefined() || (until.isDouble() && std::isfinite(until.toDouble()))))
        throw KeychainError::corruptData();
    PINAttempts attempts;
    attempts.failedAttempts = count.toInteger();
    if (until.isDouble())
        attempts.lockoutUntil = Instant(until.toDouble());
    return attempts;
}

void KeychainPINStore::setAttempts(PINAttempts attempts)
{
    QJsonObject object;
    object.insert(kFailedAttempts, attempts.failedAttempts);
    // Without a lock-out the key is left out, since attempts() would reject a null. The whole item
    // is replaced, so an earlier lock-out does not linger.
    if (attempts.lockoutUntil)
        object.insert(kLockoutUntil, attempts.lockoutUntil->secondsSince1970);
    KeychainItems::replace(m_service, m_attemptsAccount, QJsonDocument(object).toJson(QJsonDocument::Compact));
}
