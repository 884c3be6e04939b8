#pragma once

#include <Velk/Shell/AccessibleChoice.h>
#include <VelkSync/TabTint.h>

#include <QAbstractButton>

#include <optional>

namespace velk {

// One colour of the customization popover: a dot of the tint's colour, or a faint dot with a slash
// for "No colour", ringed while it is the tab's colour, and with the focus ring outside that while
// the keyboard is on it. Screen readers hear an option, checked while it is the tab's colour.
class TintSwatchButton : public QAbstractButton, public AccessibleChoice {
    Q_OBJECT

public:
    static constexpr int side = 28;

    TintSwatchButton(std::optional<sync::TabTint> tint, QWidget* parent = nullptr);

    bool isRinged() const { return m_ringed; }
    void setRinged(bool ringed);

    Kind choiceKind() const override { return Kind::option; }
    bool isChosen() const override { return m_ringed; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::optional<sync::TabTint> m_tint;
    bool m_ringed = false;
};

} // namespace velk
