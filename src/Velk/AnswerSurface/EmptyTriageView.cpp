/*
 * Centres a title, a key hint and a button between two equal stretches, and asks the window model
 * for a terminal when the button is clicked. The label colours are written into the labels' own
 * palettes, at construction and again whenever the view's palette changes.
 */
#include "EmptyTriageView.h"

#include "GlassButton.h"

#include <Velk/Shell/Palette.h>
#include <Velk/Windows/WindowSessionModel.h>

#include <QEvent>
#include <QLabel>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace velk {

EmptyTriageView::EmptyTriageView(WindowSessionModel& windowModel, QWidget* parent)
    : QWidget(parent)
{
    // Where the keyboard rests, rather than on "New Terminal", which the first Space typed into a
    // new window would press; Tab goes on to the button, and a screen reader says what is here.
    setFocusPolicy(Qt::TabFocus);
    setAccessibleName(u"No terminals"_s);
    setAccessibleDescription(u"Ctrl+Shift+T to start one"_s);
    auto* layout = new QVBoxLayout(this);
    layout->setSpacing(14);
    layout->addStretch(1);
    m_title = new QLabel(u"No terminals"_s, this);
    QFont titleFont = m_title->font();
    titleFont.setPixelSize(15);
    titleFont.setWeight(QFont::Medium);
    m_title->setFont(titleFont);
    layout->addWidget(m_title, 0, Qt::AlignHCenter);

    m_hint = new QLabel(u"Ctrl+Shift+T to start one"_s, this);
    QFont hintFont(u"monospace"_s);
    hintFont.setStyleHint(QFont::Monospace);
    hintFont.setPixelSize(11);
    m_hint->setFont(hintFont);
    layout->addWidget(m_hint, 0, Qt::AlignHCenter);

    auto* newTerminal =
        new GlassButton(GlassButton::textLook(GlassButton::glass(GlassShape::rect(12)), QMargins(16, 8, 16, 8), 12,
                                              QFont::Medium, Palette::textPrimary()),
                        this);
    newTerminal->setText(u"New Terminal"_s);
    // The hint is measured from the text, so this has to come after setText.
    newTerminal->setFixedSize(newTerminal->sizeHint());
    layout->addSpacing(4);
    layout->addWidget(newTerminal, 0, Qt::AlignHCenter);
    layout->addStretch(1);
    // The model is captured by reference and must outlive the view; with the view as context, the
    // connection ends when the view is destroyed.
    connect(newTerminal, &QAbstractButton::clicked, this, [&windowModel] { windowModel.newTerminal(); });
    applyColours();
}

void EmptyTriageView::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    // Setting a label's palette sends this event to the label, not to the view, so applyColours
    // does not call itself again.
    if (event->type() == QEvent::PaletteChange)
        applyColours();
}

void EmptyTriageView::applyColours()
{
    // Read from the view's palette, not from the labels', whose text colour is overwritten below.
    const Appearance appearance = appearanceOf(palette());
    for (auto [label, colour] : {std::pair{m_title, &Palette::textPrimary()}, std::pair{m_hint, &Palette::textSecondary()}}) {
        QPalette palette = label->palette();
        palette.setColor(QPalette::WindowText, colour->resolve(appearance));
        label->setPalette(palette);
    }
}

} // namespace velk
