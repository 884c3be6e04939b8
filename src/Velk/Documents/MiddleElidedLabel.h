#pragma once

#include <QWidget>

namespace velk {

class DynamicColor;

// One line of text, shortened in the middle when it does not fit (a path keeps its start and its
// file name). The whole text is the tooltip.
class MiddleElidedLabel : public QWidget {
    Q_OBJECT

public:
    MiddleElidedLabel(const QFont& font, const DynamicColor& colour, QWidget* parent = nullptr);

    const QString& text() const { return m_text; }
    void setText(const QString& text);
    // The text as drawn at the current width.
    QString shownText() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_text;
    const DynamicColor& m_colour;
};

} // namespace velk
