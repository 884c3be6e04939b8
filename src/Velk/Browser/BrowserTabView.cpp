#include "BrowserTabView.h"

#include "BrowserAddressField.h"
#include "BrowserController.h"
#include "BrowserSession.h"
#include "BrowserTabToolbar.h"
#include "PageHaltNotice.h"

#include <Velk/AnswerSurface/GlassButton.h>
#include "WebEngine.h"
#include "WebPage.h"

#include <Velk/Shell/Palette.h>
#include <Velk/Shell/SymbolImage.h>

#include <QApplication>
#include <QEvent>
#include <QLabel>
#include <QPainter>
#include <QTimer>
#include <QHBoxLayout>
#include <QVBoxLayout>

#include <utility>

using namespace Qt::StringLiterals;

namespace velk {

namespace {

// The start prompt's large globe, drawn thin in the secondary text colour.
class GlobeMark : public QWidget {
public:
    explicit GlobeMark(QWidget* parent)
        : QWidget(parent)
    {
        setFixedSize(48, 48);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        const QColor colour = Palette::textSecondary().resolve(appearanceOf(palette()));
        painter.drawImage(rect(), SymbolImage::render(u"globe"_s, size(), colour, SymbolImage::targetPixelRatio(painter)));
    }
};

// The refused address's message. Over a page it sits on a card of its own, so that the page's
// text under it never mixes with it; under the start prompt it stands on the plain background.
class RefusalNotice : public QLabel {
public:
    using QLabel::QLabel;

    void setBacked(bool backed)
    {
        if (backed == m_backed)
            return;
        m_backed = backed;
        update();
    }
    bool isBacked() const { return m_backed; }

protected:
    void paintEvent(QPaintEvent* event) override
    {
        if (m_backed) {
            QPainter painter(this);
            painter.setRenderHint(QPainter::Antialiasing);
            const Appearance appearance = appearanceOf(palette());
            const QRect text = fontMetrics().boundingRect(contentsRect(), int(alignment()) | Qt::TextWordWrap, this->text());
            const QRectF card = QRectF(text.adjusted(-10, -6, 10, 6)).intersected(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5));
            painter.setPen(QPen(Palette::separator().resolve(appearance), 1));
            painter.setBrush(Palette::cardBackground().resolve(appearance));
            painter.drawRoundedRect(card, 8, 8);
        }
        QLabel::paintEvent(event);
    }

private:
    bool m_backed = false;
};

} // namespace

BrowserTabView::BrowserTabView(BrowserSession& session, BrowserSurfaceContext context, bool isActive,
                               std::function<void()> onClose, std::function<void()> onNewTab, QWidget* parent)
    : QWidget(parent)
    , m_session(&session)
{
    m_presenter = new BrowserTabPresenter(session, context, isActive, this);

    m_prompt = new QWidget(this);
    auto* column = new QVBoxLayout(m_prompt);
    column->setSpacing(18);
    column->addStretch(1);
    column->addWidget(new GlobeMark(m_prompt), 0, Qt::AlignHCenter);
    m_promptField = new BrowserAddressField(BrowserAddressField::Kind::StartPrompt, *m_presenter, m_prompt);
    // As wide as the pane allows up to the field's limit, centred.
    auto* fieldRow = new QHBoxLayout;
    fieldRow->addStretch(1);
    fieldRow->addWidget(m_promptField, 1000);
    fieldRow->addStretch(1);
    column->addLayout(fieldRow);
    column->addStretch(1);

    m_unavailable = new QLabel(m_presenter->unavailableText(), this);
    m_unavailable->setAlignment(Qt::AlignCenter);
    m_unavailable->setWordWrap(true);
    m_unavailable->setContentsMargins(24, 24, 24, 24);
    m_unavailable->setTextInteractionFlags(Qt::TextSelectableByMouse);

    m_refusal = new RefusalNotice(this);
    m_refusal->setAlignment(Qt::AlignCenter);
    m_refusal->setWordWrap(true);
    m_refusal->setContentsMargins(12, 6, 12, 6);
    m_refusal->hide();
    showNoticeColours();

    m_halted = new PageHaltNotice(this);
    connect(m_halted, &PageHaltNotice::reloadRequested, m_presenter, &BrowserTabPresenter::reload);

    m_toolbar = new BrowserTabToolbar(*m_presenter, std::move(onClose), std::move(onNewTab), this);

    connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) {
        if (!now)
            return;
        m_pageHadFocus = holdsPage(now);
        // The engine makes the widget that takes the page's keyboard as it pleases (again after a
        // crash): it is named as it takes it, before a screen reader hears of it.
        if (m_pageHadFocus)
            namePageView(*now);
    });
    connect(&session, &BrowserSession::titleChanged, this, &BrowserTabView::namePage);
    connect(&session, &BrowserSession::customTitleChanged, this, &BrowserTabView::namePage);
    connect(m_presenter, &BrowserTabPresenter::changed, this, &BrowserTabView::showState);
    connect(m_presenter, &BrowserTabPresenter::focusRequested, this, &BrowserTabView::focusAddressField);
    showState();
    namePage();
}

QWidget* BrowserTabView::pageView() const
{
    return m_pageView;
}

BrowserTabView::~BrowserTabView()
{
    releasePageView();
}

void BrowserTabView::setThemeTint(std::optional<sync::TabTint> tint)
{
    m_promptField->setThemeTint(tint);
    m_toolbar->addressField().setThemeTint(tint);
}

void BrowserTabView::setActive(bool active)
{
    const bool wasActive = m_presenter->isActive();
    m_presenter->setActive(active);
    if (!active || wasActive)
        return;
    if (std::exchange(m_refocusWhenActive, false) || m_presenter->content() == BrowserTabPresenter::Content::StartPrompt)
        QTimer::singleShot(0, this, [this] {
            if (m_presenter->isActive())
                focusAddressField();
        });
}

void BrowserTabView::hideEvent(QHideEvent* event)
{
    // Sent while the field still holds the keyboard, before it moves on.
    QWidget* focused = window()->focusWidget();
    m_refocusWhenActive = focused && (focused == m_promptField || focused == &m_toolbar->addressField());
    QWidget::hideEvent(event);
}

void BrowserTabView::showState()
{
    const bool prompt = m_presenter->content() == BrowserTabPresenter::Content::StartPrompt;
    m_prompt->setVisible(prompt);
    m_promptField->showState();
    m_unavailable->setVisible(m_presenter->content() == BrowserTabPresenter::Content::Unavailable);
    m_refusal->setText(m_presenter->addressRefusal());
    m_refusal->setVisible(!m_presenter->addressRefusal().isEmpty());
    // The keyboard the page had goes to Reload when the page halts, and back to the page after it. A
    // page whose renderer ended has lost its inner view, and the keyboard with it, by now.
    QWidget* focused = QApplication::focusWidget();
    const bool pageHadFocus = m_pageHadFocus && (!focused || holdsPage(focused));
    const bool reloadHadFocus = m_halted->reloadButton().hasFocus();
    const bool halted = m_presenter->content() == BrowserTabPresenter::Content::Halted;
    m_halted->setTexts(m_presenter->haltTitle(), m_presenter->haltDetail());
    m_halted->setVisible(halted);
    adoptPageView();
    if (halted && pageHadFocus)
        m_halted->reloadButton().setFocus(Qt::OtherFocusReason);
    else if (!halted && reloadHadFocus && m_pageView)
        m_pageView->setFocus(Qt::OtherFocusReason);
    m_toolbar->setVisible(m_presenter->showsToolbar());
    m_toolbar->showState();
    m_toolbar->raise();
    layoutLayers();
}

void BrowserTabView::namePage()
{
    // Where Esc from the page leaves the keyboard in a tab, the surface says which page it holds.
    namePageView(*this);
    if (!m_pageView)
        return;
    namePageView(*m_pageView);
    if (QWidget* proxy = m_pageView->focusProxy())
        namePageView(*proxy);
}

void BrowserTabView::namePageView(QWidget& view) const
{
    // A Tab stop says what it holds: the page, by the name its tab shows.
    if (m_session)
        view.setAccessibleName(m_session->displayTitle());
}

bool BrowserTabView::holdsPage(const QWidget* widget) const
{
    return m_pageView && (widget == m_pageView || m_pageView->isAncestorOf(widget));
}

void BrowserTabView::focusAddressField()
{
    BrowserAddressField& field = m_prompt->isVisibleTo(this) ? *m_promptField : m_toolbar->addressField();
    field.setFocus(Qt::ShortcutFocusReason);
    field.selectAll();
}

void BrowserTabView::adoptPageView()
{
    QWidget* wanted = nullptr;
    if (m_presenter->content() == BrowserTabPresenter::Content::Page && m_session) {
        if (WebPage* page = m_session->webPage()) {
            if (m_ownsPageView && m_pageView)
                return;
            // The session made its page through the engine, which is loaded then.
            QWidget* view = WebEngine::shared()->makeView(*page, this);
            releasePageView();
            m_pageView = view;
            m_ownsPageView = true;
            namePage();
            view->show();
            return;
        }
        wanted = m_session->controller()->webView();
    }
    if (wanted == m_pageView)
        return;
    releasePageView();
    m_pageView = wanted;
    if (!wanted)
        return;
    wanted->setParent(this);
    namePage();
    wanted->show();
}

void BrowserTabView::releasePageView()
{
    QWidget* view = m_pageView.data();
    m_pageView = nullptr;
    if (!view)
        return;
    if (m_ownsPageView) {
        // The page is the session's and outlives this view.
        delete view;
        m_ownsPageView = false;
    } else if (view->parentWidget() == this) {
        view->setParent(nullptr);
    }
}

void BrowserTabView::layoutLayers()
{
    const QRect area = rect();
    m_prompt->setGeometry(area);
    m_unavailable->setGeometry(area);
    m_halted->setGeometry(area);
    if (m_pageView)
        m_pageView->setGeometry(area);
    const int height = m_toolbar->sizeHint().height();
    m_toolbar->setGeometry(0, area.height() - height, area.width(), height);
    // Under the start prompt's field, or just above the toolbar and its field.
    const int refusalHeight = m_refusal->heightForWidth(area.width());
    const int refusalTop = m_prompt->isVisibleTo(this)
                               ? m_promptField->mapTo(this, QPoint(0, m_promptField->height())).y() + 8
                               : area.height() - (m_toolbar->isVisibleTo(this) ? height : 0) - refusalHeight;
    m_refusal->setGeometry(0, refusalTop, area.width(), refusalHeight);
    static_cast<RefusalNotice*>(m_refusal)->setBacked(!m_prompt->isVisibleTo(this));
    m_refusal->raise();
}

void BrowserTabView::showNoticeColours()
{
    const Appearance appearance = appearanceOf(palette());
    QPalette colours = m_unavailable->palette();
    colours.setColor(QPalette::WindowText, Palette::textSecondary().resolve(appearance));
    m_unavailable->setPalette(colours);
    QPalette refusalColours = m_refusal->palette();
    refusalColours.setColor(QPalette::WindowText, Palette::negative().resolve(appearance));
    m_refusal->setPalette(refusalColours);
}

void BrowserTabView::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::PaletteChange)
        showNoticeColours();
}

void BrowserTabView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    layoutLayers();
}

} // namespace velk
