#pragma once

#include <QByteArray>
#include <QByteArrayView>

#include <optional>

namespace velk::sync {

// The 32-byte key that seals the fields only Velk and the phone companion may read. A sealed value is
// the 24-byte random nonce followed by the XChaCha20-Poly1305 (IETF) ciphertext with its tag; the
// associated data names where the value belongs, so a sealed value copied into another record or
// field does not open there.
class SyncKey {
public:
    static constexpr qsizetype size = 32;

    // None unless the bytes are exactly `size` long.
    static std::optional<SyncKey> fromBytes(const QByteArray& bytes);
    // A fresh key from the system's random source.
    static SyncKey generate();

    const QByteArray& bytes() const { return m_bytes; }

    QByteArray seal(QByteArrayView plaintext, QByteArrayView associatedData) const;
    // None when the value was not sealed under this key for this associated data, or was altered.
    std::optional<QByteArray> open(QByteArrayView sealed, QByteArrayView associatedData) const;

private:
    explicit SyncKey(QByteArray bytes)
        : m_bytes(std::move(bytes))
    {
    }

    QByteArray m_bytes;
};

} // namespace velk::sync
