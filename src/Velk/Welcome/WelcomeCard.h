#pragma once

#include <Velk/Shell/AccessibleChoice.h>
#include <Velk/Shell/Appearance.h>

#include <QAbstractButton>
#include <QColor>

#include <functional>
#include <optional>

class QVBoxLayout;

namespace velk {

// A clickable card of the welcome pages: its content stands in a vertical layout over the card
// chrome, and a click anywhere on the card counts. Emphasised while selected, or, for cards that
// follow the pointer, while hovered. A card that is ever selected is one option of several, which
// screen readers hear checked while selected; any other card is a plain button.
class WelcomeCard : public QAbstractButton, public AccessibleChoice {
    Q_OBJECT

public:
    using Tint = std::function<std::optional<QColor>(Appearance)>;

    WelcomeCard(Tint tint, bool emphasizeOnHover, qreal cornerRadius, QWidget* parent = nullptr);

    QVBoxLayout& content() const { return *m_content; }
    void setSelected(bool selected);

    Kind choiceKind() const override { return m_choosable ? Kind::option : Kind::none; }
    bool isChosen() const override { return m_selected; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    bool event(QEvent* event) override;

private:
    Tint m_tint;
    bool m_emphasizeOnHover;
    qreal m_cornerRadius;
    bool m_selected = false;
    bool m_choosable = false;
    QVBoxLayout* m_content;
};

} // namespace velk
