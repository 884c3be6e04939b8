#pragma once

#include "TabCustomizePopoverModel.h"

#include <QList>
#include <QString>

#include <functional>
#include <optional>

class QAbstractButton;
class QLabel;
class QLineEdit;
class QVBoxLayout;
class QWidget;

namespace velk::popoverChrome {

// The pieces the tab customization popovers are built of, so that a terminal's and a browser
// tab's popover look alike.
inline constexpr int padding = 14;
inline constexpr int sectionSpacing = 12;

void useSecondaryText(QWidget& widget);
// The small caption above a section.
QLabel* sectionLabel(const QString& text, QWidget* parent);
// The hairline between two sections.
QWidget* divider(QWidget* parent);
// A section's column, its items left-aligned.
QVBoxLayout* stack(QWidget* section, int spacing);
// A section's column under its caption.
QVBoxLayout* titledStack(QWidget* section, const QString& title, int spacing);
// The card with its rounded border, drawn over the popup's translucent background.
void paintBackground(QWidget& popover);
// Cuts the popup to the card's rounded shape where transparency may not reach the screen; call it
// whenever the popup's size changes.
void clipCorners(QWidget& popover);

// The "Name" section: the field and the button that clears it, wired to a draft kept elsewhere.
struct NameSection {
    QWidget* section = nullptr;
    QLineEdit* field = nullptr;
    QAbstractButton* clear = nullptr;
};
struct NameDraft {
    QString placeholder;
    QString clearHelp;
    // Takes the typed text and says whether the clear button shows.
    std::function<bool(const QString&)> edited;
    std::function<void()> committed;
    std::function<void()> cleared;
};
NameSection nameSection(QWidget* popover, NameDraft draft);
// The same for a popover model's draft name; `showDraft` puts the model's draft back in the field.
NameSection nameSection(QWidget* popover, TabCustomizePopoverModel& model, std::function<void()> showDraft);

// The "Colour" section: a button per swatch, in the swatches' order, each calling `pick` with its tint.
struct ColourSection {
    QWidget* section = nullptr;
    QList<QAbstractButton*> buttons;
};
ColourSection colourSection(QWidget* popover, const QList<TintSwatch>& swatches,
                            const std::function<void(const std::optional<sync::TabTint>&)>& pick);
// Rings the button of the selected swatch.
void ringSwatches(const QList<QAbstractButton*>& buttons, const QList<TintSwatch>& swatches);

// The "Icon" section around a symbol picker.
QWidget* iconSection(QWidget* popover, QWidget* picker);

// The small "Reset to default" text button.
QAbstractButton* resetButton(QWidget* parent);

} // namespace velk::popoverChrome
