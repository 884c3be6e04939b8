#pragma once

#include <VelkDocuments/RichTextComposition.h>

#include <QAbstractButton>

namespace velk {

// One reference chip of a digest text: a small capsule with the reference's icon and text. A
// reference with an address is a button that opens it (web addresses only); one without is drawn
// dimmed, does nothing and reads as plain text.
class ReferenceChipButton : public QAbstractButton {
    Q_OBJECT

public:
    explicit ReferenceChipButton(documents::ReferenceChip chip, QWidget* parent = nullptr);

    const documents::ReferenceChip& chip() const { return m_chip; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QFont textFont() const;

    documents::ReferenceChip m_chip;
};

} // namespace velk
