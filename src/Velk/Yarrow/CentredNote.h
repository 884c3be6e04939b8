#pragma once

#include <QLabel>

namespace velk {

// A sentence of an empty or placeholder screen: centred lines wrapped at a fixed width, and as tall as
// those lines. A wrapped label in a centred layout slot is otherwise given the height of one line.
class CentredNote : public QLabel {
    Q_OBJECT
public:
    CentredNote(const QString& text, int width, QWidget* parent = nullptr);

    // Its height follows its own fixed width, not the width of the column it sits in.
    bool hasHeightForWidth() const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
};

} // namespace velk
