#pragma once

#include <QGraphicsEffect>

namespace velk {

// Fades a scrolled row out over its last points at either edge where more of it lies beyond, so a
// tab cut by the edge reads as continuing rather than as a word sliced in two. Owned by the widget
// it is set on.
class EdgeFade : public QGraphicsEffect {
    Q_OBJECT
public:
    static constexpr int width = 28;

    explicit EdgeFade(QObject* parent = nullptr);

    // Which edges have more of the row beyond them.
    void setFaded(bool leading, bool trailing);
    bool leadingFaded() const { return m_leading; }
    bool trailingFaded() const { return m_trailing; }

protected:
    void draw(QPainter* painter) override;

private:
    bool m_leading = false;
    bool m_trailing = false;
};

} // namespace velk
