/*
 * Builds the widgets and does the painting that the tab customization popovers share. The section
 * builders return child widgets owned through their Qt parents, while the name, tint and icon
 * chosen stay with the caller and are reached through callbacks. Text and icon colours are
 * resolved once, as a piece is built; the card and the dividers resolve theirs at each paint.
 */
#include "PopoverChrome.h"

#include "TintSwatchButton.h"

#include <Velk/Shell/ChoiceGroup.h>
#include <Velk/Shell/Palette.h>
#include <Velk/Shell/RingedToolButton.h>
#include <Velk/Shell/SymbolImage.h>

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QRegion>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace velk::popoverChrome {

namespace {

// Shared by the painted card and the window mask, so that the cut follows the drawn edge.
constexpr int cornerRadius = 10;
// The sections' dividers: in the dark look at least 3:1 against the card, as a control's edge.
const DynamicColor& dividerColour()
{
    static const DynamicColor colour(u"3D6F4C"_s, u"B8B8B5"_s);
    return colour;
}

// A hairline between two sections, in the divider colour of the look the popover has.
class Divider : public QWidget {
public:
    explicit Divider(QWidget* parent)
        : QWidget(parent)
    {
        setFixedHeight(1);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter(this).fillRect(rect(), dividerColour().resolve(appearanceOf(palette())));
    }
};

} // namespace

// Sets both roles because labels draw their text with WindowText and tool buttons with ButtonText.
// The colour is fixed for the look the widget has at the call, so a later change of look needs
// another call.
void useSecondaryText(QWidget& widget)
{
    QPalette palette = widget.palette();
    const QColor colour = Palette::textSecondary().resolve(appearanceOf(palette));
    palette.setColor(QPalette::WindowText, colour);
    palette.setColor(QPalette::ButtonText, colour);
    widget.setPalette(palette);
}

QLabel* sectionLabel(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    QFont font = label->font();
    font.setPixelSize(11);
    font.setWeight(QFont::Medium);
    label->setFont(font);
    useSecondaryText(*label);
    return label;
}

QWidget* divider(QWidget* parent)
{
    return new Divider(parent);
}

QVBoxLayout* stack(QWidget* section, int spacing)
{
    auto* layout = new QVBoxLayout(section);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(spacing);
    layout->setAlignment(Qt::AlignLeft);
    return layout;
}

QVBoxLayout* titledStack(QWidget* section, const QString& title, int spacing)
{
    QVBoxLayout* layout = stack(section, spacing);
    layout->addWidget(sectionLabel(title, section));
    return layout;
}

void paintBackground(QWidget& popover)
{
    QPainter painter(&popover);
    painter.setRenderHint(QPainter::Antialiasing);
    const Appearance appearance = appearanceOf(popover.palette());
    QPainterPath shape;
    // Half a pixel in on each side puts the middle of the 1-pixel border on pixel centres, which
    // keeps it sharp and inside the widget: at a width of 200 the edges run at 0.5 and 199.5,
    // filling pixels 0 and 199.
    shape.addRoundedRect(QRectF(popover.rect()).adjusted(0.5, 0.5, -0.5, -0.5), cornerRadius, cornerRadius);
    painter.fillPath(shape, Palette::cardBackground().resolve(appearance));
    painter.setPen(QPen(Palette::separator().resolve(appearance), 1));
    painter.drawPath(shape);
}

void clipCorners(QWidget& popover)
{
    // An X server without a compositing manager shows a translucent window's clear pixels as black,
    // so there the corners outside the card are cut away instead.
    if (QGuiApplication::platformName() != u"xcb"_s)
        return;
    QPainterPath shape;
    shape.addRoundedRect(QRectF(popover.rect()), cornerRadius, cornerRadius);
    // A mask is made of whole pixels, so the curve is flattened to a polygon with integer corners.
    popover.setMask(QRegion(shape.toFillPolygon().toPolygon()));
}

NameSection nameSection(QWidget* popover, NameDraft draft)
{
    NameSection made;
    made.section = new QWidget(popover);
    QVBoxLayout* layout = titledStack(made.section, u"Name"_s, 4);
    auto* row = new QHBoxLayout;
    row->setSpacing(4);
    made.field = new QLineEdit(made.section);
    QFont font = made.field->font();
    font.setPixelSize(13);
    made.field->setFont(font);
    made.field->setPlaceholderText(draft.placeholder);
    // A screen reader reads no placeholder.
    made.field->setAccessibleName(u"Name"_s);
    row->addWidget(made.field, 1);
    auto* clear = new QToolButton(made.section);
    clear->setAutoRaise(true);
    // The button takes no focus, so a click on it leaves the keyboard in the field.
    clear->setFocusPolicy(Qt::NoFocus);
    clear->setToolTip(draft.clearHelp);
    clear->setIcon(QIcon(QPixmap::fromImage(SymbolImage::render(u"xmark.circle.fill"_s, QSize(14, 14),
        Palette::textSecondary().resolve(appearanceOf(popover->palette())), popover->devicePixelRatioF()))));
    made.clear = clear;
    row->addWidget(clear);
    layout->addLayout(row);
    // textEdited reports the user's typing but not setText, so a caller that fills the field from
    // code must also show or hide the clear button itself. That includes the start: the field is
    // returned empty and the button not hidden.
    QObject::connect(made.field, &QLineEdit::textEdited, popover,
                     [clear, edited = std::move(draft.edited)](const QString& text) { clear->setVisible(edited(text)); });
    QObject::connect(made.field, &QLineEdit::returnPressed, popover, std::move(draft.committed));
    QObject::connect(clear, &QAbstractButton::clicked, popover, std::move(draft.cleared));
    return made;
}

NameSection nameSection(QWidget* popover, TabCustomizePopoverModel& model, std::function<void()> showDraft)
{
    // The handlers hold the model by reference, so it must live as long as the popover can send
    // these signals. Order matters in them: the draft is stored before the clear button's state is
    // asked for, and the name is cleared before `showDraft` puts the draft back in the field.
    return nameSection(popover, {
        .placeholder = model.placeholder(),
        .clearHelp = model.clearHelp(),
        .edited = [&model](const QString& text) { model.setDraftName(text); return model.showsClearButton(); },
        .committed = [&model] { model.commitName(); },
        .cleared = [&model, showDraft = std::move(showDraft)] { model.clearName(); showDraft(); },
    });
}

ColourSection colourSection(QWidget* popover, const QList<TintSwatch>& swatches,
                            const std::function<void(const std::optional<sync::TabTint>&)>& pick)
{
    ColourSection made;
    made.section = new QWidget(popover);
    QVBoxLayout* layout = titledStack(made.section, u"Colour"_s, 6);
    auto* row = new QHBoxLayout;
    row->setSpacing(4);
    for (const TintSwatch& swatch : swatches) {
        auto* button = new TintSwatchButton(swatch.tint, made.section);
        button->setToolTip(swatch.toolTip);
        button->setAccessibleName(swatch.toolTip);
        // Both `pick` and the tint are copied into the handler, as the caller's callback and
        // swatch list may be gone when the click comes.
        QObject::connect(button, &QAbstractButton::clicked, popover, [pick, tint = swatch.tint] { pick(tint); });
        made.buttons.append(button);
        row->addWidget(button);
    }
    row->addStretch(1);
    layout->addLayout(row);
    ringSwatches(made.buttons, swatches);
    new ChoiceGroup(made.buttons, made.section);
    return made;
}

// Pairs buttons and swatches by position, so both lists must be in the same order; what the longer
// list has beyond the shorter is left as it is. Each pair is set either way, which also takes the
// ring off the swatch selected before. The cast is unchecked, so pass only buttons made by
// colourSection.
void ringSwatches(const QList<QAbstractButton*>& buttons, const QList<TintSwatch>& swatches)
{
    for (qsizetype index = 0; index < buttons.size() && index < swatches.size(); ++index) {
        auto* button = static_cast<TintSwatchButton*>(buttons.at(index));
        button->setRinged(swatches.at(index).selected);
    }
}

QWidget* iconSection(QWidget* popover, QWidget* picker)
{
    auto* section = new QWidget(popover);
    QVBoxLayout* layout = titledStack(section, u"Icon"_s, 6);
    // The picker may have been built under another parent; from here on the section owns it and
    // deletes it.
    picker->setParent(section);
    layout->addWidget(picker);
    return section;
}

// Returned without a click handler, which the caller connects.
QAbstractButton* resetButton(QWidget* parent)
{
    auto* reset = new RingedToolButton(parent);
    reset->setAutoRaise(true);
    reset->setText(u"Reset to default"_s);
    QFont font = reset->font();
    font.setPixelSize(12);
    reset->setFont(font);
    useSecondaryText(*reset);
    return reset;
}

} // namespace velk::popoverChrome
