/*
 * Lays out a title, a detail text and a Reload button in a centred column, and keeps the label
 * colours in step with the widget's palette. The button's click is only passed on as
 * reloadRequested, and the texts come from outside through setTexts. Colours are resolved once at
 * the end of construction and again on each palette change.
 */
#include "PageHaltNotice.h"

#include "PageHaltText.h"

#include <Velk/AnswerSurface/GlassButton.h>
#include <Velk/Shell/Palette.h>

#include <QEvent>
#include <QLabel>
#include <QVBoxLayout>

namespace velk {

namespace {

// Word wrap lets a long address in the detail break at word boundaries, and selectable text lets
// the user copy it.
QLabel* makeLabel(int pixelSize, QFont::Weight weight, QWidget* parent)
{
    auto* label = new QLabel(parent);
    QFont font = label->font();
    font.setPixelSize(pixelSize);
    font.setWeight(weight);
    label->setFont(font);
    label->setAlignment(Qt::AlignCenter);
    label->setWordWrap(true);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return label;
}

} // namespace

PageHaltNotice::PageHaltNotice(QWidget* parent)
    : QWidget(parent)
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(24, 24, 24, 24);
    column->setSpacing(8);
    // This stretch and the equal one at the end share the spare height, which keeps the block
    // vertically centred.
    column->addStretch(1);
    m_title = makeLabel(15, QFont::DemiBold, this);
    column->addWidget(m_title);
    m_detail = makeLabel(12, QFont::Normal, this);
    column->addWidget(m_detail);
    column->addSpacing(6);
    m_reload = new GlassButton(GlassButton::textLook(GlassButton::glass(GlassShape::capsule()), QMargins(16, 7, 16, 7), 12,
                                                     QFont::DemiBold, Palette::textPrimary(), true),
                               this);
    m_reload->setText(QString(PageHaltText::reloadTitle));
    m_reload->setToolTip(QString(PageHaltText::reloadTitle));
    column->addWidget(m_reload, 0, Qt::AlignHCenter);
    column->addStretch(1);
    connect(m_reload, &QAbstractButton::clicked, this, &PageHaltNotice::reloadRequested);
    // Must come after both labels are made, since it dereferences them.
    showColours();
}

void PageHaltNotice::setTexts(const QString& title, const QString& detail)
{
    m_title->setText(title);
    m_detail->setText(detail);
}

void PageHaltNotice::showColours()
{
    // The appearance is read from this widget's own palette, not from the labels, whose palettes
    // are changed below.
    const Appearance appearance = appearanceOf(palette());
    for (auto [label, colour] : {std::pair{m_title, &Palette::textPrimary()}, std::pair{m_detail, &Palette::textSecondary()}}) {
        // Works on a copy and replaces only the text colour, so the label's other palette roles
        // stay as they were.
        QPalette colours = label->palette();
        colours.setColor(QPalette::WindowText, colour->resolve(appearance));
        label->setPalette(colours);
    }
}

void PageHaltNotice::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    // Setting a label's palette sends the change event to that label, not to this widget, so this
    // does not call itself again.
    if (event->type() == QEvent::PaletteChange)
        showColours();
}

} // namespace velk
