#pragma once

#include <Velk/Shell/Appearance.h>

#include <QColor>
#include <QLabel>

#include <functional>

namespace velk {

// A plain text of the welcome pages whose colour is worked out again whenever the appearance or the
// window's tint may have changed.
class WelcomeText : public QLabel {
    Q_OBJECT

public:
    using Colour = std::function<QColor(Appearance)>;

    WelcomeText(const QString& text, const QFont& font, Colour colour, QWidget* parent = nullptr);

    // Takes the colour again, for a change the widget cannot see (the window's tint).
    void recolour();
    // Wrapped text stays within this width, centred in a wider label.
    void setMaximumTextWidth(int width);

    int heightForWidth(int width) const override;

protected:
    void changeEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    Colour m_colour;
    int m_maximumTextWidth = 0;
};

} // namespace velk
