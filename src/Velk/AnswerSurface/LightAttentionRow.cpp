/*
 * Stacks a wrapped label over a left-aligned button and passes the button's click on as
 * dismissRequested, leaving it to the receiver to act. The label's colour is taken from the row's
 * palette at construction and on each palette change.
 */
#include "LightAttentionRow.h"

#include "GlassButton.h"

#include <Velk/Shell/Palette.h>

#include <QEvent>
#include <QLabel>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace velk {

LightAttentionRow::LightAttentionRow(const QString& description, QWidget* parent)
    : QWidget(parent)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(10);
    m_description = new QLabel(description, this);
    // Without this QLabel guesses the format, and a description containing "<b>" could be shown as
    // markup.
    m_description->setTextFormat(Qt::PlainText);
    m_description->setWordWrap(true);
    QFont font = m_description->font();
    font.setPixelSize(13);
    m_description->setFont(font);
    layout->addWidget(m_description);

    auto* dismiss = new GlassButton(GlassButton::textLook(GlassButton::glass(GlassShape::rect(8)), QMargins(14, 6, 14, 6), 12,
                                                         QFont::Medium, Palette::textSecondary()),
                                    this);
    dismiss->setText(u"Dismiss"_s);
    // Follows setText because the hint depends on the text.
    dismiss->setFixedSize(dismiss->sizeHint());
    layout->addWidget(dismiss, 0, Qt::AlignLeft);
    connect(dismiss, &QAbstractButton::clicked, this, &LightAttentionRow::dismissRequested);
    applyColours();
}

void LightAttentionRow::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::PaletteChange)
        applyColours();
}

void LightAttentionRow::applyColours()
{
    QPalette palette = m_description->palette();
    // The local palette hides the method of the same name, hence this->: the appearance comes from
    // the row, not the label.
    palette.setColor(QPalette::WindowText, Palette::textPrimary().resolve(appearanceOf(this->palette())));
    m_description->setPalette(palette);
}

} // namespace velk
