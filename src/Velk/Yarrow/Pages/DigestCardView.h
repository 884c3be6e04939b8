#pragma once

#include <VelkYarrow/YarrowDigestRecords.h>

#include <QScrollArea>

namespace velk {

// One Yarrow digest, read-only: the headline (or a notice when its format is unknown), the counts, the
// feature highlights with their health, and what each contributor did.
class DigestCardView : public QScrollArea {
    Q_OBJECT
public:
    static constexpr int maximumContentWidth = 680;

    explicit DigestCardView(yarrow::YarrowDigest digest, QWidget* parent = nullptr);

    const yarrow::YarrowDigest& digest() const { return m_digest; }

protected:
    void changeEvent(QEvent* event) override;

private:
    void applyTextColour();

    yarrow::YarrowDigest m_digest;
};

} // namespace velk
