/*
 * Lays out three buttons in a centred row and relays their clicks as signals, leaving it to the
 * owner to decide what each one does.
 */
#include "TriageFooter.h"

#include "NavButton.h"

#include <Velk/Shell/Palette.h>

#include <QHBoxLayout>

using namespace Qt::StringLiterals;

namespace velk {

TriageFooter::TriageFooter(QWidget* parent)
    : QWidget(parent)
{
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(12);
    // Shares the spare width with the stretch added last, which keeps the buttons centred.
    row->addStretch(1);
    m_previous = new NavButton(u"chevron.left"_s, this);
    m_previous->setToolTip(u"Previous (←)"_s);
    row->addWidget(m_previous);
    m_open = new GlassButton(GlassButton::textLook(GlassButton::glass(GlassShape::rect(12)), QMargins(22, 9, 22, 9), 12,
                                                   QFont::DemiBold, Palette::textPrimary()),
                             this);
    m_open->setText(u"Open"_s);
    m_open->setToolTip(u"Open"_s);
    // Comes after setText(), because the size hint has to include the label.
    m_open->setFixedSize(m_open->sizeHint());
    row->addWidget(m_open);
    m_next = new NavButton(u"chevron.right"_s, this);
    m_next->setToolTip(u"Next (→)"_s);
    row->addWidget(m_next);
    row->addStretch(1);
    connect(m_previous, &QAbstractButton::clicked, this, &TriageFooter::previousRequested);
    connect(m_next, &QAbstractButton::clicked, this, &TriageFooter::nextRequested);
    connect(m_open, &QAbstractButton::clicked, this, &TriageFooter::openRequested);
}

void TriageFooter::setCanNavigate(bool canNavigate)
{
    // The layout gives hidden buttons no room, so "Open" stays centred alone.
    m_previous->setVisible(canNavigate);
    m_next->setVisible(canNavigate);
}

} // namespace velk
