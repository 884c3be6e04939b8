#pragma once

#include <QWidget>

namespace velk {

// A row that tells what is inside it whether the pointer is over it: a small subscribe bell in it
// shows only while it is. Draws nothing itself; the nearest frame above a widget is the one it follows.
class HoverHighlightFrame : public QWidget {
    Q_OBJECT
public:
    explicit HoverHighlightFrame(QWidget* parent = nullptr);

    bool hovered() const { return m_hovered; }
    // The nearest frame among the widget's ancestors, if any.
    static HoverHighlightFrame* enclosing(const QWidget& widget);

Q_SIGNALS:
    void hoveredChanged(bool hovered);

protected:
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    void setHovered(bool hovered);

    bool m_hovered = false;
};

} // namespace velk
