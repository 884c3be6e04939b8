/*
 * Builds the parts of a side pane's header: its glass buttons, the row that lines them up after
 * the title, and the title's font.
 */
#include "PaneHeaderButton.h"

#include <Velk/AnswerSurface/GlassButton.h>
#include <Velk/Shell/Palette.h>

#include <QFontDatabase>
#include <QHBoxLayout>

namespace velk {
namespace {

constexpr QSize buttonSize{26, 26};
// Shared by the buttons' symbols and paneTitleFont(), so changing it resizes both.
constexpr int symbolSize = 11;

} // namespace

GlassButton* makePaneHeaderButton(const QString& symbol, QLatin1StringView help, QWidget* parent)
{
    auto* button = new GlassButton(GlassButton::symbolLook(GlassButton::glass(GlassShape::circle()), buttonSize,
                                                           symbolSize, QFont::Medium, &Palette::textSecondary()),
                                   parent);
    button->setSymbol(symbol);
    button->setToolTip(help);
    return button;
}

QHBoxLayout* makePaneHeaderRow(QWidget* title, std::initializer_list<QWidget*> buttons)
{
    auto* row = new QHBoxLayout;
    row->setContentsMargins(22, 14, 22, 8);
    row->setSpacing(6);
    // Only the title has a stretch factor, so it takes the spare width and the buttons stay at the
    // trailing edge, in list order.
    row->addWidget(title, 1);
    for (QWidget* button : buttons)
        row->addWidget(button);
    return row;
}

QFont paneTitleFont()
{
    QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    font.setPixelSize(symbolSize);
    return font;
}

} // namespace velk
