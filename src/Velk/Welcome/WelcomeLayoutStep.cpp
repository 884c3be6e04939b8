/*
 * Offers the two tab layouts as clickable cards and keeps the marked card in step with the window.
 * A click goes to WelcomeChoices::chooseLayout and does not touch the cards; the window's
 * verticalTabsChanged signal then runs showSelection, which reads the layout back and marks the
 * matching card. The same path covers a layout changed elsewhere, such as by the keyboard
 * shortcut, so the page stores no selection itself.
 */
#include "WelcomeLayoutStep.h"

#include "WelcomeCard.h"
#include "WelcomeChoices.h"
#include "WelcomeLayoutPreview.h"
#include "WelcomeStepHeader.h"
#include "WelcomeStyle.h"
#include "WelcomeSymbol.h"
#include "WelcomeText.h"

#include <Velk/Shell/ChoiceGroup.h>
#include <Velk/Shell/Palette.h>
#include <Velk/Windows/WindowSessionModel.h>

#include <QHBoxLayout>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace velk {

WelcomeLayoutStep::WelcomeLayoutStep(WindowSessionModel& window, QWidget* parent)
    : QWidget(parent)
    , m_window(window)
{
    auto* column = WelcomeStepHeader::stepColumn(
        *this, window,
        {.title = u"Choose your tab layout"_s,
         .subtitle = u"Tabs across the top, or down the side. Click one — it applies right away, and Ctrl+Shift+O flips "
                     u"it any time."_s,
         .symbol = u"rectangle.split.2x1"_s,
         .showsAppIcon = false});
    auto* options = new QHBoxLayout;
    options->setSpacing(12);
    m_horizontal = optionCard(false, u"Horizontal"_s, u"A strip across the top, like a browser."_s);
    m_vertical = optionCard(true, u"Vertical"_s, u"A sidebar with room for buckets and detail."_s);
    // Equal stretch keeps the two cards the same width; top alignment lets each keep its own
    // height when one caption wraps onto more lines.
    options->addWidget(m_horizontal, 1, Qt::AlignTop);
    options->addWidget(m_vertical, 1, Qt::AlignTop);
    column->addLayout(options);
    connect(&window, &WindowSessionModel::verticalTabsChanged, this, &WelcomeLayoutStep::showSelection);
    // The signal reports only later changes, so the starting layout has to be shown by hand. Both
    // cards must exist by now, because showSelection dereferences them.
    showSelection();
    new ChoiceGroup({m_horizontal, m_vertical}, this);
}

WelcomeCard* WelcomeLayoutStep::optionCard(bool vertical, const QString& title, const QString& caption)
{
    auto* card = new WelcomeCard(
        [this](Appearance appearance) { return WelcomeStyle::themeColor(m_window, appearance); }, false, 10, this);
    // The title and caption are drawn by child widgets, so the card, which is the actual button,
    // needs its own name and description for assistive technology.
    card->setObjectName(title);
    card->setAccessibleName(title);
    card->setAccessibleDescription(caption);
    connect(&m_window, &WindowSessionModel::themeTintChanged, card, qOverload<>(&QWidget::update));
    QVBoxLayout& content = card->content();
    content.setContentsMargins(14, 14, 14, 14);
    content.setSpacing(10);
    content.addWidget(new WelcomeLayoutPreview(m_window, vertical, card));
    auto* titleRow = new QHBoxLayout;
    titleRow->setSpacing(6);
    auto primary = [](Appearance appearance) { return Palette::textPrimary().resolve(appearance); };
    titleRow->addWidget(new WelcomeText(title, WelcomeStyle::font(13, QFont::DemiBold), primary, card));
    auto* check = new WelcomeSymbol(u"checkmark.circle.fill"_s, 11, {13, 13}, primary, card);
    // showSelection finds the check mark by this name and uses the result unchecked, so the two
    // strings must change together.
    check->setObjectName(u"check"_s);
    titleRow->addWidget(check);
    titleRow->addStretch();
    content.addLayout(titleRow);
    auto* captionText = new WelcomeText(caption, WelcomeStyle::font(11), &WelcomeStyle::dimmedText, card);
    captionText->setWordWrap(true);
    content.addWidget(captionText);
    // `vertical` is captured by value because the click comes long after this call has returned.
    connect(card, &QAbstractButton::clicked, this, [this, vertical] { WelcomeChoices::chooseLayout(m_window, vertical); });
    return card;
}

void WelcomeLayoutStep::showSelection()
{
    const bool vertical = m_window.verticalTabs();
    for (WelcomeCard* card : {m_horizontal, m_vertical}) {
        // True for exactly one card. With horizontal tabs `vertical` is false: the horizontal card
        // gives false == false and is selected, the vertical one true == false and is not.
        const bool selected = (card == m_vertical) == vertical;
        card->setSelected(selected);
        card->findChild<QWidget*>(u"check"_s)->setVisible(selected);
    }
}

} // namespace velk
