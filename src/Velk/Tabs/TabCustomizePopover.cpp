/*
 * Builds the customization popup for a terminal or browser session and ties its controls to a
 * model. Colour and icon picks go to the model at once, and the session's change signals bring the
 * result back through showCustomization(). The name is kept apart as a draft: it is loaded when
 * the popup is shown and committed when it is hidden. Both public constructors delegate to the
 * private one, which builds the controls, and then connect the signals of their own session type.
 */
#include "TabCustomizePopover.h"

#include "PopoverChrome.h"
#include "SFSymbolPicker.h"
#include "SymbolGrid.h"

#include <Velk/Browser/BrowserSession.h>
#include <Velk/Sessions/TerminalSession.h>
#include <Velk/Shell/AccessibleRole.h>
#include <Velk/Shell/PopoverPlacement.h>

#include <QAbstractButton>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace velk {

using namespace popoverChrome;

TabCustomizePopover::TabCustomizePopover(TerminalSession& session, QWidget* parent)
    : TabCustomizePopover(TabCustomizePopoverModel(session), session, parent)
{
    // Connected only after the delegated constructor has finished, since the handler needs the
    // swatches and the picker.
    connect(&session, &TerminalSession::customizationChanged, this, &TabCustomizePopover::showCustomization);
}

TabCustomizePopover::TabCustomizePopover(BrowserSession& session, QWidget* parent)
    : TabCustomizePopover(TabCustomizePopoverModel(session), session, parent)
{
    connect(&session, &BrowserSession::tintColorIDChanged, this, &TabCustomizePopover::showCustomization);
    connect(&session, &BrowserSession::iconSymbolNameChanged, this, &TabCustomizePopover::showCustomization);
}

TabCustomizePopover::TabCustomizePopover(const TabCustomizePopoverModel& model, QObject& session, QWidget* parent)
    : QWidget(parent, Qt::Popup | Qt::FramelessWindowHint)
    , m_model(model)
{
    // Before any child is added, which has screen readers read this window already.
    accessibleRole::set(*this, QAccessible::Dialog);
    // Closing destroys the popover, so each one serves a single opening and its owner must not
    // keep a plain pointer to it.
    setAttribute(Qt::WA_DeleteOnClose);
    setAttribute(Qt::WA_TranslucentBackground);
    setFixedWidth(popoverWidth);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(padding, padding, padding, padding);
    layout->setSpacing(sectionSpacing);
    layout->addWidget(nameSection());
    layout->addWidget(divider(this));
    layout->addWidget(colourSection());
    layout->addWidget(divider(this));
    layout->addWidget(iconSection());
    layout->addWidget(divider(this));
    layout->addWidget(resetSection());
    setAccessibleName(TabCustomizePopoverModel::title.toString());
    // The keyboard goes through the popover as it reads, top to bottom.
    QList<QWidget*> order{m_name};
    for (QAbstractButton* swatch : std::as_const(m_swatches))
        order.append(swatch);
    // The section functions above have filled in these members, so the order can be set only after
    // they have run.
    order.append({&m_picker->searchField(), &m_picker->grid(), m_reset});
    // Tab order is set pair by pair: with two swatches the chain is name, swatch, swatch, search
    // field, grid, reset, which takes five calls.
    for (qsizetype index = 1; index < order.size(); ++index)
        setTabOrder(order.at(index - 1), order.at(index));
    // A tab that closes takes its popover with it.
    connect(&session, &QObject::destroyed, this, &QWidget::close);
}

QWidget* TabCustomizePopover::nameSection()
{
    const NameSection made = popoverChrome::nameSection(this, m_model, [this] { showDraft(); });
    m_name = made.field;
    m_clear = made.clear;
    return made.section;
}

QWidget* TabCustomizePopover::colourSection()
{
    ColourSection made = popoverChrome::colourSection(
        this, m_model.swatches(), [this](const std::optional<sync::TabTint>& tint) { m_model.pickTint(tint); });
    m_swatches = std::move(made.buttons);
    return made.section;
}

QWidget* TabCustomizePopover::iconSection()
{
    m_picker = new SFSymbolPicker(m_model.iconSymbolName(),
                                  [this](const std::optional<QString>& name) { m_model.pickIcon(name); });
    return popoverChrome::iconSection(this, m_picker);
}

QWidget* TabCustomizePopover::resetSection()
{
    auto* section = new QWidget(this);
    QVBoxLayout* layout = stack(section, 6);
    m_reset = popoverChrome::resetButton(section);
    layout->addWidget(m_reset);
    m_warning = new QLabel(TabCustomizePopoverModel::noFolderWarning.toString(), section);
    QFont small = m_warning->font();
    small.setPixelSize(11);
    m_warning->setFont(small);
    m_warning->setWordWrap(true);
    useSecondaryText(*m_warning);
    // The warning's visibility is decided once, while the popover is built.
    m_warning->setVisible(m_model.showsNoFolderWarning());
    layout->addWidget(m_warning);
    connect(m_reset, &QAbstractButton::clicked, this, [this] {
        m_model.resetToDefault();
        // The name field has to be refreshed by hand here, because showCustomization() covers only
        // the swatches and the icon.
        showDraft();
    });
    return section;
}

void TabCustomizePopover::showNextTo(const QWidget& anchor, Qt::Edge edge)
{
    PopoverPlacement placement;
    // Any edge other than the right one places the popover below its anchor.
    placement.side = edge == Qt::RightEdge ? PopoverPlacement::Side::right : PopoverPlacement::Side::below;
    placement.place(*this, anchor);
    // Showing runs showEvent(), so the draft is already in the name field when it receives the
    // focus.
    show();
    m_name->setFocus();
}

void TabCustomizePopover::showDraft()
{
    m_name->setText(m_model.draftName());
    m_clear->setVisible(m_model.showsClearButton());
}

void TabCustomizePopover::showCustomization()
{
    // The name is left alone here, so a colour or icon change does not overwrite what is being
    // typed.
    ringSwatches(m_swatches, m_model.swatches());
    m_picker->setSelected(m_model.iconSymbolName());
}

void TabCustomizePopover::showEvent(QShowEvent* event)
{
    m_model.loadDraft();
    showDraft();
    QWidget::showEvent(event);
}

void TabCustomizePopover::hideEvent(QHideEvent* event)
{
    // Closing a widget hides it first, so the name is committed here however the popover was
    // dismissed, with no separate confirm step.
    m_model.commitName();
    QWidget::hideEvent(event);
}

void TabCustomizePopover::paintEvent(QPaintEvent*)
{
    paintBackground(*this);
}

void TabCustomizePopover::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // The clipping follows the widget's size, so it is done again after each resize.
    clipCorners(*this);
}

} // namespace velk
