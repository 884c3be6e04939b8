/*
 * Supplies the building blocks the settings panes share: section layouts, notes, text colouring,
 * scroll areas and the keyboard entry point of a button group. Font sizes go through
 * scaledPointSize(), and created widgets are handed to the caller's layout or returned.
 */
#include "SettingsForm.h"

#include <Velk/Shell/Appearance.h>
#include <Velk/Shell/Palette.h>

#include <QAbstractButton>
#include <QApplication>
#include <QButtonGroup>
#include <QLabel>
#include <QScrollArea>
#include <QVBoxLayout>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace velk::settingsForm {

// Sizes are given against a 13-point body text and follow the desktop's own body size.
qreal scaledPointSize(qreal points)
{
    // With a 10-point desktop font, 13 gives 10 points and 10 gives about 7.7.
    return QApplication::font().pointSizeF() * points / 13.0;
}

QVBoxLayout* addSection(QBoxLayout& pane, const QString& header)
{
    if (!header.isEmpty()) {
        auto* title = new QLabel(header);
        QFont font = title->font();
        font.setPointSizeF(scaledPointSize(13));
        font.setWeight(QFont::DemiBold);
        title->setFont(font);
        pane.addWidget(title);
    }
    auto* rows = new QVBoxLayout;
    rows->setContentsMargins(12, 4, 0, 12);
    rows->setSpacing(6);
    pane.addLayout(rows);
    return rows;
}

QLabel* addNote(QBoxLayout& layout, const QString& text, int pointSize)
{
    auto* label = new QLabel(text);
    label->setWordWrap(true);
    QFont font = label->font();
    font.setPointSizeF(scaledPointSize(pointSize));
    label->setFont(font);
    label->setForegroundRole(QPalette::PlaceholderText);
    layout.addWidget(label);
    return label;
}

void setTextColour(QLabel& label, const QColor& colour)
{
    QPalette palette = label.palette();
    // The fallback reads the parent's palette, since the label's own may still hold an earlier
    // colour. The label must therefore have a parent before an invalid colour is passed.
    palette.setColor(QPalette::WindowText, colour.isValid() ? colour : label.parentWidget()->palette().color(QPalette::WindowText));
    label.setPalette(palette);
    // A label made by addNote() draws with the PlaceholderText role and would not show the
    // WindowText colour set above.
    label.setForegroundRole(QPalette::WindowText);
}

QWidget* scrolling(QWidget* pane)
{
    auto* area = new QScrollArea;
    // The scroll area takes ownership of the pane.
    area->setWidget(pane);
    // Lets the pane follow the area's width, so wrapping texts reflow.
    area->setWidgetResizable(true);
    area->setFrameShape(QFrame::NoFrame);
    area->setFocusPolicy(Qt::NoFocus);
    return area;
}

void enterAtChosen(QButtonGroup& group)
{
    const auto placeTabStop = [&group] {
        const QList<QAbstractButton*> buttons = group.buttons();
        const bool anyChosen = std::any_of(buttons.begin(), buttons.end(),
                                           [](const QAbstractButton* button) { return button->isChecked(); });
        for (QAbstractButton* button : group.buttons()) {
            // With the second of three buttons chosen, only that one takes Tab; the others still
            // take focus by click. With none chosen, all are Tab stops, so Tab reaches the first.
            const bool stop = !anyChosen || button->isChecked();
            button->setFocusPolicy(stop ? Qt::StrongFocus : Qt::ClickFocus);
        }
    };
    // The buttons' own signals, which a pane blocking the group's while it shows the stored choice
    // still sends.
    for (QAbstractButton* button : group.buttons())
        QObject::connect(button, &QAbstractButton::toggled, &group, placeTabStop);
    // Sets the policies for the starting state, before any toggle has been sent.
    placeTabStop();
}

} // namespace velk::settingsForm
