/*
 * Builds the row of browser controls once and from then on only changes their look, visibility and
 * the address field's width. State comes from the presenter: showState() copies it into the
 * widgets, and clicks go back to the presenter or to the two callbacks. The toolbar does not
 * listen to the presenter itself, so its owner must call showState() after each change. Every pass
 * ends in fitAddressField(), which sizes the field and then cuts the widget's mask; the mask, the
 * width sum and the painted backings all rest on the one list from shownControls(), so they agree
 * on what is there.
 */
#include "BrowserTabToolbar.h"

#include "BrowserAddressField.h"
#include "BrowserDownloadsButton.h"
#include "BrowserTabPresenter.h"
#include "DownloadManager.h"

#include <Velk/AnswerSurface/GlassButton.h>
#include <Velk/Shell/LiquidGlassModifier.h>
#include <Velk/Shell/Palette.h>
#include <Velk/Sidebar/LoadingSpinner.h>

#include <QEvent>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>

using namespace Qt::StringLiterals;

namespace velk {

namespace {

// Glass over a page shows the page through it: over a light page the dark look's grey symbols
// would all but vanish, and the light look's over a dark one.
constexpr qreal backingOpacity = 0.85;

// Back, Forward and Reload share one glass capsule.
class NavigationGroup : public QWidget {
public:
    using QWidget::QWidget;

protected:
    // One glass shape is painted across the whole group, which is why the three buttons inside are
    // made without glass of their own.
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        GlassButton::glass(GlassShape::capsule()).paint(painter, QRectF(rect()), appearanceOf(palette()));
    }
};

// The turning arc beside the address field while the page loads.
class LoadingMark : public QWidget {
public:
    explicit LoadingMark(QWidget* parent)
        : QWidget(parent)
        , m_spinner(new LoadingSpinner(*this))
    {
        setFixedSize(26, 26);
        // The arc is only painted, so without a name a screen reader would have nothing to say for
        // it.
        setAccessibleName(u"Loading"_s);
    }

    void setSpinning(bool spinning) { m_spinner->setSpinning(spinning); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // Seven pixels off each side of the 26 pixel square leave the arc a 12 by 12 box in the
        // middle.
        m_spinner->paint(painter, QRectF(rect()).adjusted(7, 7, -7, -7),
                         Palette::textSecondary().resolve(appearanceOf(palette())));
    }

private:
    LoadingSpinner* m_spinner;
};

GlassButton* symbolButton(const QString& symbol, QLatin1StringView help, GlassShape shape, QFont::Weight weight,
                          int pixelSize, bool glass, QWidget* parent)
{
    // Without glass the button still gets its shape, but its surface is left to whatever holds it,
    // here the navigation group's capsule.
    const LiquidGlassModifier surface = glass ? GlassButton::glass(shape) : LiquidGlassModifier{false, false, shape, {}};
    auto* button = new GlassButton(GlassButton::symbolLook(surface, QSize(26, 26), pixelSize, weight,
                                                           &Palette::textSecondary()),
                                   parent);
    button->setSymbol(symbol);
    button->setToolTip(help);
    return button;
}

} // namespace

// The presenter is kept by reference and read again on every layout pass, so it must stay alive as
// long as this widget handles events. Either callback may be empty; its button then does nothing.
BrowserTabToolbar::BrowserTabToolbar(BrowserTabPresenter& presenter, std::function<void()> onClose,
                                     std::function<void()> onNewTab, QWidget* parent)
    : QWidget(parent)
    , m_presenter(presenter)
{
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(10, 8, 10, 8);
    row->setSpacing(8);

    auto* group = new NavigationGroup(this);
    auto* groupRow = new QHBoxLayout(group);
    groupRow->setContentsMargins(0, 0, 0, 0);
    groupRow->setSpacing(1);
    m_back = symbolButton(u"chevron.left"_s, BrowserTabPresenter::backHelp, GlassShape::capsule(), QFont::Medium, 11,
                          false, group);
    m_forward = symbolButton(u"chevron.right"_s, BrowserTabPresenter::forwardHelp, GlassShape::capsule(),
                             QFont::Medium, 11, false, group);
    m_reload = symbolButton(u"arrow.clockwise"_s, BrowserTabPresenter::reloadHelp, GlassShape::capsule(),
                            QFont::Medium, 11, false, group);
    for (GlassButton* button : {m_back, m_forward, m_reload})
        groupRow->addWidget(button);
    row->addWidget(group, 0, Qt::AlignVCenter);
    // This stretch and the trailing spacer both have factor 1, so the free space is split evenly
    // on the two sides of the spinner and field.
    row->addStretch(1);

    m_loading = new LoadingMark(this);
    row->addWidget(m_loading, 0, Qt::AlignVCenter);

    m_address = new BrowserAddressField(BrowserAddressField::Kind::Toolbar, presenter, this);
    row->addWidget(m_address, 0, Qt::AlignVCenter);
    // A widget rather than a second stretch, because showState() has to hide it together with the
    // field, and a stretch cannot be hidden.
    m_trailingSpacer = new QWidget(this);
    m_trailingSpacer->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    m_trailingSpacer->setFixedHeight(0);
    row->addWidget(m_trailingSpacer, 1);
    m_downloads = new BrowserDownloadsButton(DownloadManager::shared(), this);
    row->addWidget(m_downloads, 0, Qt::AlignVCenter);

    m_newTab = symbolButton(u"plus"_s, BrowserTabPresenter::newTabHelp, GlassShape::capsule(), QFont::DemiBold, 12,
                            true, this);
    m_fresh = new QLabel(BrowserTabPresenter::freshBadgeText, this);
    m_fresh->setToolTip(BrowserTabPresenter::freshBadgeHelp.toString());
    QFont badgeFont = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    badgeFont.setPixelSize(9);
    badgeFont.setWeight(QFont::DemiBold);
    badgeFont.setLetterSpacing(QFont::AbsoluteSpacing, 0.5);
    m_fresh->setFont(badgeFont);
    m_close = symbolButton(u"xmark"_s, BrowserTabPresenter::closeHelp, GlassShape::circle(), QFont::DemiBold, 11, true,
                           this);
    // The list type is spelled out because buttons and a label have no common type the compiler
    // would deduce.
    for (QWidget* item : std::initializer_list<QWidget*>{m_newTab, m_fresh, m_close})
        row->addWidget(item, 0, Qt::AlignVCenter);

    connect(m_back, &QAbstractButton::clicked, &presenter, &BrowserTabPresenter::goBack);
    connect(m_forward, &QAbstractButton::clicked, &presenter, &BrowserTabPresenter::goForward);
    connect(m_reload, &QAbstractButton::clicked, &presenter, &BrowserTabPresenter::reloadOrStop);
    connect(m_close, &QAbstractButton::clicked, this, [onClose = std::move(onClose)] {
        if (onClose)
            onClose();
    });
    connect(m_newTab, &QAbstractButton::clicked, this, [onNewTab = std::move(onNewTab)] {
        if (onNewTab)
            onNewTab();
    });
    // The badge is styled first: its border and padding count in its size hint, which showState()
    // uses when it works out the field's room.
    styleBadge();
    showState();
}

void BrowserTabToolbar::showState()
{
    const auto showEnabled = [](GlassButton* button, bool enabled) {
        button->setEnabled(enabled);
        button->setColour(Palette::textSecondary(), enabled ? 1.0 : 0.35);
    };
    showEnabled(m_back, m_presenter.backEnabled());
    showEnabled(m_forward, m_presenter.forwardEnabled());
    // Reload stays enabled while a page loads, since showsLoading() already requires
    // reloadEnabled(); so Stop can be clicked whenever it is shown.
    showEnabled(m_reload, m_presenter.reloadEnabled());
    const bool loading = m_presenter.showsLoading();
    m_reload->setSymbol(loading ? u"xmark"_s : u"arrow.clockwise"_s);
    m_reload->setToolTip(loading ? BrowserTabPresenter::stopHelp : BrowserTabPresenter::reloadHelp);
    m_loading->setVisible(loading);
    // The member is a plain QWidget pointer because LoadingMark is known only in this file; the
    // constructor puts nothing else in it, so the cast holds.
    static_cast<LoadingMark*>(m_loading)->setSpinning(loading);
    // Without an address the field and its second spacer go, so the buttons keep to the right.
    m_address->setVisible(m_presenter.showsToolbarAddressField());
    m_trailingSpacer->setVisible(m_presenter.showsToolbarAddressField());
    m_address->showState();
    m_newTab->setVisible(m_presenter.showsNewTabButton());
    m_fresh->setVisible(m_presenter.showsFreshBadge());
    m_close->setVisible(m_presenter.showsCloseButton());
    // Must come after all the visibility changes above, since the room is summed over the controls
    // shown at this moment.
    fitAddressField();
}

void BrowserTabToolbar::fitAddressField()
{
    // The field as wide as its text asks, but never under the controls beside it: the row's margins,
    // the other controls and a gap after each shown item (the trailing spacer is one) take the rest.
    const auto* row = static_cast<QHBoxLayout*>(layout());
    const QMargins margins = row->contentsMargins();
    const QList<QWidget*> shown = shownControls();
    // For example, in a row 600 wide with the group, the field and the new-tab button shown, and
    // 110 hinted by the two beside the field, 20 + 24 + 110 = 154 is taken and 446 is left. A
    // field that prefers 300 gets 300, one that prefers 480 gets 446.
    int taken = margins.left() + margins.right() + row->spacing() * int(shown.size());
    for (const QWidget* control : shown)
        if (control != m_address)
            taken += control->sizeHint().width();
    // The inner maximum keeps the upper bound from falling below the lower one, which std::clamp
    // does not allow. When the others leave less than the narrowest width, or even a negative
    // rest, the field stays at the narrowest.
    m_address->setFixedWidth(std::clamp(width() - taken, BrowserTabPresenter::narrowestAddressField,
                                        std::max(m_address->preferredWidth(), BrowserTabPresenter::narrowestAddressField)));
    // A wider field is resized at once, before the layout places it again.
    maskToControls();
}


bool BrowserTabToolbar::event(QEvent* event)
{
    // The layout has placed the controls by the time these arrive.
    const bool handled = QWidget::event(event);
    // Fitting can change the field's width and so ask for another layout. That settles, because
    // the field's own width is not part of the sum and the next pass finds the same result.
    if (event->type() == QEvent::LayoutRequest || event->type() == QEvent::Resize || event->type() == QEvent::Show) {
        // A control that came or went (the downloads button) changes the room the field has.
        fitAddressField();
    }
    return handled;
}

QList<QWidget*> BrowserTabToolbar::shownControls() const
{
    QList<QWidget*> shown;
    // Visibility is asked relative to the toolbar, so the list is right even while the toolbar
    // itself is hidden. Only direct children count: the navigation buttons are covered by their
    // group.
    for (QWidget* control : findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        if (control->isVisibleTo(this) && control != m_trailingSpacer)
            shown.append(control);
    return shown;
}

// A mask limits both clicks and painting to its region, so it has to be cut again whenever a
// control moves, appears or goes; a stale one would clip a control or take clicks meant for the
// page.
void BrowserTabToolbar::maskToControls()
{
    QRegion controls;
    for (const QWidget* control : shownControls())
        controls += control->geometry();
    // The navigation group is always there, so the region is never empty (which would mean no mask).
    setMask(controls);
}

void BrowserTabToolbar::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor backing = withOpacity(Palette::chromeBackground().resolve(appearanceOf(palette())), backingOpacity);
    const LiquidGlassModifier capsule{true, false, GlassShape::capsule(), std::nullopt};
    // A parent paints before its children, so each backing ends up beneath its control. The
    // modifier serves only for its capsule outline here; no glass is drawn with it.
    for (const QWidget* control : shownControls())
        painter.fillPath(capsule.path(QRectF(control->geometry())), backing);
}

void BrowserTabToolbar::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    // The badge's sheet holds a fixed colour, so it has to be written anew for the new look, while
    // the backings, the group's glass and the spinner resolve theirs at each paint.
    if (event->type() == QEvent::PaletteChange)
        styleBadge();
}

void BrowserTabToolbar::styleBadge()
{
    const QString colour = Palette::attention().resolve(appearanceOf(palette())).name(QColor::HexArgb);
    const QString sheet = u"QLabel { color: %1; border: 1px solid %1; border-radius: 8px; padding: 3px 6px; "
                          "background: transparent; }"_s.arg(colour);
    // Setting a sheet makes Qt polish the label again even when the text is the same, so an
    // unchanged one is skipped.
    if (m_fresh->styleSheet() != sheet)
        m_fresh->setStyleSheet(sheet);
}

} // namespace velk
