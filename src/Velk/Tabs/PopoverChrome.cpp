#include "PopoverChrome.h"

#include <Velk/Shell/Palette.h>

#include <QFrame>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace velk::popoverChrome {

namespace {

constexpr int cornerRadius = 10;

} // namespace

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

QFrame* divider(QWidget* parent)
{
    auto* line = new QFrame(parent);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Plain);
    line->setForegroundRole(QPalette::Mid);
    return line;
}

QVBoxLayout* stack(QWidget* section, int spacing)
{
    auto* layout = new QVBoxLayout(section);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(spacing);
    layout->setAlignment(Qt::AlignLeft);
    return layout;
}

void paintBackground(QWidget& popover)
{
    QPainter painter(&popover);
    painter.setRenderHint(QPainter::Antialiasing);
    const Appearance appearance = appearanceOf(popover.palette());
    QPainterPath shape;
    shape.addRoundedRect(QRectF(popover.rect()).adjusted(0.5, 0.5, -0.5, -0.5), cornerRadius, cornerRadius);
    painter.fillPath(shape, Palette::cardBackground().resolve(appearance));
    painter.setPen(QPen(Palette::separator().resolve(appearance), 1));
    painter.drawPath(shape);
}

} // namespace velk::popoverChrome
