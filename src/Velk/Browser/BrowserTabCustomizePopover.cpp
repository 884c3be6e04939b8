/*
 * Builds the popup from name, colour and icon sections and wires them to a model that writes to
 * the session. Colour and icon changes come back through the session's signals, which update the
 * swatches and the picker. The name instead lives in a draft, loaded when the popup shows and
 * committed when it hides.
 */
#include "BrowserTabCustomizePopover.h"

#include "BrowserSession.h"

#include <Velk/Shell/PopoverPlacement.h>
#include <Velk/Tabs/PopoverChrome.h>
#include <Velk/Tabs/SFSymbolPicker.h>

#include <QAbstractButton>
#include <QLineEdit>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace velk {

using namespace popoverChrome;

BrowserTabCustomizePopover::BrowserTabCustomizePopover(BrowserSession& session, QWidget* parent)
    : QWidget(parent, Qt::Popup | Qt::FramelessWindowHint)
    , m_model(session)
{
    // Closing destroys the popup, so whoever holds it needs a guarded pointer, as BrowserTabButton
    // does.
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

    m_reset = popoverChrome::resetButton(this);
    layout->addWidget(m_reset, 0, Qt::AlignLeft);
    connect(m_reset, &QAbstractButton::clicked, this, [this] {
        m_model.resetToDefault();
        // Only the name field needs updating by hand, because the draft sends no signal; swatches
        // and picker follow the session's signals.
        showDraft();
    });

    connect(&session, &BrowserSession::tintColorIDChanged, this, &BrowserTabCustomizePopover::refreshSwatches);
    connect(&session, &BrowserSession::iconSymbolNameChanged, this,
            [this] { m_picker->setSelected(m_model.iconSymbolName()); });
    // A tab that closes takes its popover with it.
    connect(&session, &QObject::destroyed, this, &QWidget::close);
}

QWidget* BrowserTabCustomizePopover::nameSection()
{
    const NameSection made = popoverChrome::nameSection(this, m_model, BrowserTabCustomizePopoverModel::clearHelp.toString(), [this] { showDraft(); });
    m_name = made.field;
    m_clear = made.clear;
    return made.section;
}

QWidget* BrowserTabCustomizePopover::colourSection()
{
    // The click only writes the tint; the ring moves when tintColorIDChanged arrives, so a tint
    // changed elsewhere is shown as well.
    ColourSection made = popoverChrome::colourSection(this, m_model.swatches(),
        [this](const std::optional<sync::TabTint>& tint) { m_model.setTint(tint); });
    m_swatches = std::move(made.buttons);
    return made.section;
}

QWidget* BrowserTabCustomizePopover::iconSection()
{
    m_picker = new SFSymbolPicker(m_model.iconSymbolName(),
                                  [this](const std::optional<QString>& name) { m_model.pickIcon(name); });
    return popoverChrome::iconSection(this, m_picker);
}

void BrowserTabCustomizePopover::showNextTo(const QWidget& anchor, Qt::Edge edge)
{
    PopoverPlacement placement;
    // Every edge other than the right one places the popup below the anchor.
    placement.side = edge == Qt::RightEdge ? PopoverPlacement::Side::right : PopoverPlacement::Side::below;
    placement.place(*this, anchor);
    // Showing runs showEvent(), which fills the name field before it takes the focus.
    show();
    m_name->setFocus();
}

void BrowserTabCustomizePopover::showDraft()
{
    m_name->setText(m_model.draftName());
    m_clear->setVisible(m_model.showsClearButton());
}

void BrowserTabCustomizePopover::refreshSwatches()
{
    ringSwatches(m_swatches, m_model.swatches());
}

void BrowserTabCustomizePopover::showEvent(QShowEvent* event)
{
    m_model.loadDraft();
    showDraft();
    QWidget::showEvent(event);
}

// Hiding is common to all ways of closing, so the name is committed here. If the popup closes
// because the session was destroyed, the model's pointer is already null and the commit does
// nothing.
void BrowserTabCustomizePopover::hideEvent(QHideEvent* event)
{
    m_model.commitName();
    QWidget::hideEvent(event);
}

void BrowserTabCustomizePopover::paintEvent(QPaintEvent*)
{
    paintBackground(*this);
}

void BrowserTabCustomizePopover::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // The clipped shape depends on the widget's size, so it is made anew after each resize.
    clipCorners(*this);
}

} // namespace velk
