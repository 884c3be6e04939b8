#pragma once

#include <QLabel>

namespace velk {

// Which of the waiting terminals the card shows, "3 / 7", over the card.
class PositionLabel : public QLabel {
    Q_OBJECT

public:
    explicit PositionLabel(QWidget* parent = nullptr);

protected:
    void changeEvent(QEvent* event) override;

private:
    void applyColours();
};

} // namespace velk
