#pragma once

#include <Velk/Shell/AccessibleChoice.h>
#include <VelkSync/TabTint.h>

#include <QAbstractButton>

#include <optional>

namespace velk {

// One colour of the theme page: a 26 px disc in the tab colour (or the neutral fill with a slash for
// no colour), ringed while chosen; only the circle takes clicks. Screen readers hear an option,
// checked while chosen.
class WelcomeSwatch : public QAbstractButton, public AccessibleChoice {
    Q_OBJECT

public:
    WelcomeSwatch(std::optional<sync::TabTint> tint, QWidget* parent = nullptr);

    std::optional<sync::TabTint> tint() const { return m_tint; }
    void setSelected(bool selected);
    bool isSelected() const { return m_selected; }

    Kind choiceKind() const override { return Kind::option; }
    bool isChosen() const override { return m_selected; }

protected:
    void paintEvent(QPaintEvent* event) override;
    bool hitButton(const QPoint& position) const override;

private:
    std::optional<sync::TabTint> m_tint;
    bool m_selected = false;
};

} // namespace velk
