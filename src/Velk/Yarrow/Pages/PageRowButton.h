#pragma once

#include <QAbstractButton>

#include <optional>

class QHBoxLayout;

namespace velk {

// A clickable row of a Yarrow page drawn only by what it holds (and, when asked, a capsule of the
// control colour behind it); its whole rectangle takes clicks.
class PageRowButton : public QAbstractButton {
    Q_OBJECT
public:
    PageRowButton(QMargins padding, int spacing, std::optional<qreal> fillOpacity, QWidget* parent = nullptr);

    QHBoxLayout* row() const { return m_row; }
    // Call once the row is filled: its parts let clicks through to the row.
    void finish();

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QHBoxLayout* m_row = nullptr;
    std::optional<qreal> m_fillOpacity;
};

} // namespace velk
