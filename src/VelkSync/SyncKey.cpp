/*
 * Seals and opens byte strings with libsodium under one key. seal and open share a single layout,
 * so a change to the order or size of its parts must be made in both. Each value carries its own
 * nonce, so nothing has to be remembered between calls, and every method that calls libsodium runs
 * initialiseSodium first.
 */
#include "SyncKey.h"

#include <sodium.h>

#include <cstdlib>

namespace velk::sync {

namespace {

void initialiseSodium()
{
    // Safe to call from several threads and more than once; it fails only when the system has no
    // random source, and then no key could be made or used safely.
    static const bool ready = sodium_init() >= 0;
    // sodium_init gives 0 the first time and 1 when it has already run, so only a negative result
    // counts as failure.
    if (!ready)
        std::abort();
}

const unsigned char* bytesOf(QByteArrayView view)
{
    return reinterpret_cast<const unsigned char*>(view.data());
}

} // namespace

// The libsodium calls take the key as a bare pointer and read this many bytes, so the size in the
// header has to match.
static_assert(SyncKey::size == crypto_aead_xchacha20poly1305_ietf_KEYBYTES);

std::optional<SyncKey> SyncKey::fromBytes(const QByteArray& bytes)
{
    // The other methods rely on this length and do not check it again.
    if (bytes.size() != size)
        return std::nullopt;
    return SyncKey(bytes);
}

SyncKey SyncKey::generate()
{
    initialiseSodium();
    QByteArray bytes(size, Qt::Uninitialized);
    crypto_aead_xchacha20poly1305_ietf_keygen(reinterpret_cast<unsigned char*>(bytes.data()));
    return SyncKey(std::move(bytes));
}

QByteArray SyncKey::seal(QByteArrayView plaintext, QByteArrayView associatedData) const
{
    initialiseSodium();
    constexpr qsizetype nonceBytes = crypto_aead_xchacha20poly1305_ietf_NPUBBYTES;
    // Room for nonce, text and tag: 5 bytes of text take 24 + 5 + 16 = 45.
    QByteArray sealed(nonceBytes + plaintext.size() + crypto_aead_xchacha20poly1305_ietf_ABYTES, Qt::Uninitialized);
    auto* out = reinterpret_cast<unsigned char*>(sealed.data());
    // A fresh nonce for each call: repeating one under the same key would expose the texts.
    // Sealing the same text twice therefore gives different bytes.
    randombytes_buf(out, nonceBytes);
    unsigned long long written = 0;
    // The null argument is the secret nonce, which this algorithm does not use; `out` serves as
    // the public nonce just written there.
    crypto_aead_xchacha20poly1305_ietf_encrypt(out + nonceBytes, &written, bytesOf(plaintext),
                                               static_cast<unsigned long long>(plaintext.size()),
                                               bytesOf(associatedData),
                                               static_cast<unsigned long long>(associatedData.size()), nullptr, out,
                                               bytesOf(m_bytes));
    sealed.truncate(nonceBytes + qsizetype(written));
    return sealed;
}

std::optional<QByteArray> SyncKey::open(QByteArrayView sealed, QByteArrayView associatedData) const
{
    initialiseSodium();
    constexpr qsizetype nonceBytes = crypto_aead_xchacha20poly1305_ietf_NPUBBYTES;
    constexpr qsizetype tagBytes = crypto_aead_xchacha20poly1305_ietf_ABYTES;
    // Keeps the slice and the subtraction below from going negative. Exactly 40 bytes is still
    // valid: a sealed empty text.
    if (sealed.size() < nonceBytes + tagBytes)
        return std::nullopt;
    const QByteArrayView ciphertext = sealed.sliced(nonceBytes);
    QByteArray plaintext(ciphertext.size() - tagBytes, Qt::Uninitialized);
    unsigned long long written = 0;
    // The nonce is read from the front of `sealed`. A wrong key, other associated data and altered
    // bytes all give the same non-zero result, and the buffer is then dropped unread.
    if (crypto_aead_xchacha20poly1305_ietf_decrypt(reinterpret_cast<unsigned char*>(plaintext.data()), &written,
                                                   nullptr, bytesOf(ciphertext),
                                                   static_cast<unsigned long long>(ciphertext.size()),
                                                   bytesOf(associatedData),
                                                   static_cast<unsigned long long>(associatedData.size()),
                                                   bytesOf(sealed), bytesOf(m_bytes))
        != 0) {
        return std::nullopt;
    }
    plaintext.truncate(qsizetype(written));
    return plaintext;
}

} // namespace velk::sync
