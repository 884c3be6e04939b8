/*
 * Puts one of three pages on screen, with an optional banner floating above them, and keeps
 * keyboard focus on something useful as they change. TriagePresenter decides the page and the
 * card, TriageBannerPresenter the banner; their changed() signals run showState() and
 * showBanner(), which read the state afresh. User input goes the other way, from footer, card
 * actions and keys into the presenter, and comes back as another changed(). The card widget
 * belongs to one session and is replaced when another is shown.
 */
#include "TriageView.h"

#include "InboxZeroView.h"
#include "LLMUnavailableBanner.h"
#include "OllamaNotRunningBanner.h"
#include "PositionLabel.h"
#include "TriageBannerPresenter.h"
#include "TriageCard.h"
#include "TriageFooter.h"
#include "TriagePresenter.h"

#include <Velk/AnswerSurface/EmptyTriageView.h>
#include <Velk/Detection/LocalLLM.h>
#include <Velk/Sessions/TerminalSession.h>
#include <Velk/Shell/Palette.h>
#include <Velk/Windows/WindowSessionModel.h>

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>
#include <QPointer>
#include <QScrollArea>
#include <QSpacerItem>
#include <QStackedLayout>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace velk {

namespace {

// Used twice: as the gap above the banner and as the gap between it and the column below.
constexpr int bannerTop = 8;
constexpr int bannerSide = 16;
constexpr int cardSide = 32;
constexpr int columnTop = 28;

} // namespace

TriageView::TriageView(WindowSessionModel& windowModel, LLMPreference& preference, LocalLLM& front, QWidget* parent)
    : QWidget(parent)
    , m_windowModel(windowModel)
    , m_preference(preference)
    , m_front(front)
    , m_presenter(std::make_unique<TriagePresenter>(windowModel))
    , m_bannerPresenter(std::make_unique<TriageBannerPresenter>(preference, front))
{
    m_stack = new QStackedLayout(this);
    m_empty = new EmptyTriageView(windowModel, this);
    m_stack->addWidget(m_empty);
    m_inboxZero = new InboxZeroView(windowModel, this);
    m_stack->addWidget(m_inboxZero);

    m_scroll = new QScrollArea(this);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setWidgetResizable(true);
    m_scroll->setFocusPolicy(Qt::StrongFocus);
    // A Tab stop of its own, where the arrows move between the cards and Esc dismisses one.
    m_scroll->setAccessibleName(u"Waiting terminals"_s);
    m_scroll->setAccessibleDescription(u"Left and Right arrows move between the cards; Esc dismisses one"_s);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->viewport()->setAutoFillBackground(false);
    // The filter sees key presses before the scroll area does, which would otherwise use the
    // arrows for scrolling.
    m_scroll->installEventFilter(this);
    auto* column = new QWidget(m_scroll);
    column->setAutoFillBackground(false);
    auto* rows = new QVBoxLayout(column);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(0);
    m_position = new PositionLabel(column);
    m_columnTop = new QSpacerItem(0, columnTop, QSizePolicy::Minimum, QSizePolicy::Fixed);
    rows->addSpacerItem(m_columnTop);
    rows->addWidget(m_position, 0, Qt::AlignHCenter);
    // The space above and below the card belongs to its slot, where a dragged card turning about
    // its bottom centre may draw.
    m_cardSlot = new QWidget(column);
    auto* slotRow = new QHBoxLayout(m_cardSlot);
    slotRow->setContentsMargins(cardSide, 24, cardSide, 24);
    // Centred between two stretches rather than by alignment, so that the card's height is measured
    // at the width it gets: a wrapped text measured at the slot's whole width would come out short.
    slotRow->addStretch(1);
    // showCard() inserts the card at index 1, between these two stretches, so nothing else may be
    // added ahead of it.
    slotRow->addStretch(1);
    rows->addWidget(m_cardSlot);
    m_footer = new TriageFooter(column);
    rows->addWidget(m_footer);
    rows->addSpacing(28);
    // Takes up spare height, so the rows stay at the top when the viewport is taller than they
    // need.
    rows->addStretch(1);
    m_scroll->setWidget(column);
    m_stack->addWidget(m_scroll);

    connect(m_footer, &TriageFooter::previousRequested, this, [this] { m_presenter->move(-1); });
    connect(m_footer, &TriageFooter::nextRequested, this, [this] { m_presenter->move(+1); });
    // The session is looked up at the click, since the shown card may have changed since the
    // footer was built.
    connect(m_footer, &TriageFooter::openRequested, this, [this] {
        if (TerminalSession* session = m_presenter->shownSession())
            m_presenter->openSession(session->id());
    });
    connect(m_presenter.get(), &TriagePresenter::changed, this, &TriageView::showState);
    connect(m_bannerPresenter.get(), &TriageBannerPresenter::changed, this, &TriageView::showBanner);
    // Connecting emits nothing, so the first page is filled in by hand.
    showState();
}

TriageView::~TriageView() = default;

void TriageView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // A spontaneous show comes from the window system, as when a minimised window is restored; it
    // must not restart the selection.
    if (event->spontaneous())
        return;
    // Emits changed(), so showState() has already picked the page and card when the steps below
    // run.
    m_presenter->appear();
    m_bannerPresenter->refreshOllamaReachability();
    showBanner();
    takeKeyboardSoon();
}

void TriageView::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    // Mirrors showEvent(): minimising the window keeps the current card.
    if (!event->spontaneous())
        m_presenter->disappear();
}

void TriageView::takeKeyboardSoon()
{
    // After the window has finished switching to this screen (which takes the keyboard from the
    // terminal), unless a field of the card has it by then.
    const QPointer<TriageView> self(this);
    QMetaObject::invokeMethod(
        this,
        [self] {
            // The call runs from the event loop later, by which time the view may have been hidden
            // again.
            if (!self || !self->isVisible())
                return;
            QWidget* focused = self->window()->focusWidget();
            if (!focused || !self->isAncestorOf(focused))
                if (QWidget* home = self->keyboardHome())
                    home->setFocus(Qt::OtherFocusReason);
        },
        Qt::QueuedConnection);
}

QWidget* TriageView::keyboardHome() const
{
    switch (m_presenter->content()) {
    case TriagePresenter::Content::emptyTriage:
        return m_empty;
    case TriagePresenter::Content::inboxZero:
        return m_inboxZero;
    case TriagePresenter::Content::cards:
        if (m_card) {
            // isVisibleTo() asks whether the field would show if the card did, so it also works
            // before the card itself is on screen; a hidden reply field is passed over in favour
            // of the scroll area.
            if (auto* reply = m_card->findChild<QLineEdit*>(); reply && reply->isVisibleTo(m_card))
                return reply;
        }
        return m_scroll;
    }
    return nullptr;
}

void TriageView::showState()
{
    // A card answered or dismissed, or the last one gone, takes the control the keyboard was on
    // with it: the keyboard then goes to what this screen shows next, never to nothing.
    QWidget* focused = window()->focusWidget();
    // Read before any page or card changes, because hiding the focused widget moves or clears the
    // focus. No focus at all counts as ours too, while focus elsewhere in the window is left
    // alone.
    const bool hadKeyboard = isVisible() && (!focused || isAncestorOf(focused));
    switch (m_presenter->content()) {
    case TriagePresenter::Content::emptyTriage:
        m_stack->setCurrentWidget(m_empty);
        break;
    case TriagePresenter::Content::inboxZero:
        m_stack->setCurrentWidget(m_inboxZero);
        break;
    case TriagePresenter::Content::cards:
        m_stack->setCurrentWidget(m_scroll);
        break;
    }
    // Showing a page of the stack puts it on top, over the note.
    if (m_banner)
        m_banner->raise();
    showCard();
    m_position->setText(m_presenter->positionText());
    m_footer->setCanNavigate(m_presenter->canNavigate());
    showBanner();
    if (hadKeyboard) {
        QWidget* now = window()->focusWidget();
        // Focus that survived inside this view stays put, so an unrelated change does not pull the
        // user out of a field.
        const bool kept = now && now->isVisible() && isAncestorOf(now);
        if (!kept)
            if (QWidget* home = keyboardHome())
                home->setFocus(Qt::OtherFocusReason);
    }
}

void TriageView::showCard()
{
    TerminalSession* shown = m_presenter->shownSession();
    const QUuid id = shown ? shown->id() : QUuid();
    // Many changes leave the same terminal on show; keeping its widget preserves the focus and any
    // drag in progress.
    if (m_card && id == m_cardSession)
        return;
    // Must be known before the old card is hidden, which takes the focus away from it.
    const bool hadKeyboard = m_card && m_card->isAncestorOf(window()->focusWidget());
    if (m_card) {
        // An answer given on the card is what takes its session off the list, while the card's
        // question model is still sending it: the card goes once that call has returned.
        m_cardSlot->layout()->removeWidget(m_card);
        // Deletion waits for the event loop, so the old card is hidden now to keep it from showing
        // beside its successor.
        m_card->hide();
        m_card->deleteLater();
    }
    m_card = nullptr;
    m_cardSession = id;
    if (!shown)
        return;
    const QPointer<TerminalSession> session(shown);
    const QPointer<TriagePresenter> presenter(m_presenter.get());
    // Filled by position, in the order skip, open, dismiss. The guarded pointers matter because
    // the card may run an action after its swipe animation, when the presenter or session may be
    // gone. Opening uses the id captured here, so it reaches this card's terminal even if the
    // selection has moved on.
    TriageCard::Actions actions{
        [presenter] {
            if (presenter)
                presenter->move(+1);
        },
        [presenter, id] {
            if (presenter)
                presenter->openSession(id);
        },
        [session] {
            if (session)
                session->dismiss();
        },
    };
    m_card = new TriageCard(*shown, std::move(actions), m_cardSlot);
    // Index 1 lies between the two stretches, which centre the card.
    static_cast<QHBoxLayout*>(m_cardSlot->layout())->insertWidget(1, m_card);
    if (hadKeyboard && isVisible())
        if (QWidget* home = keyboardHome())
            home->setFocus(Qt::OtherFocusReason);
}

void TriageView::showBanner()
{
    const TriageBanner banner = m_bannerPresenter->banner();
    // An unchanged kind keeps its widget, as showState() calls this on every change.
    if (int(banner) == m_shownBanner)
        return;
    m_shownBanner = int(banner);
    delete m_banner;
    switch (banner) {
    case TriageBanner::none:
        break;
    case TriageBanner::ollamaNotRunning: {
        const QPointer<TriageBannerPresenter> presenter(m_bannerPresenter.get());
        m_banner = new OllamaNotRunningBanner(
            m_preference,
            [presenter] {
                if (presenter)
                    presenter->refreshOllamaReachability();
            },
            m_front.isOnDeviceModelAvailable(), this);
        break;
    }
    case TriageBanner::llmUnavailable:
    case TriageBanner::ollamaHasNoModel:
    case TriageBanner::pemmicanUnavailable: {
        // Left empty for a banner that offers no retry.
        std::function<void()> onRetry;
        if (triageBannerOffersRetry(banner)) {
            const QPointer<TriageBannerPresenter> presenter(m_bannerPresenter.get());
            onRetry = [presenter] {
                if (presenter)
                    presenter->refreshOllamaReachability();
            };
        }
        m_banner = new LLMUnavailableBanner(banner, std::move(onRetry), this);
        break;
    }
    }
    // Null when there is no banner to show: the pointer clears itself when its widget is deleted
    // above.
    if (m_banner) {
        // The banner is in no layout, so its geometry is set by hand, before it is shown; this
        // also moves the column down.
        placeBanner();
        m_banner->show();
        m_banner->raise();
    } else {
        placeColumn();
    }
}

void TriageView::placeBanner()
{
    if (!m_banner)
        return;
    int natural = 0;
    if (auto* ollama = qobject_cast<OllamaNotRunningBanner*>(m_banner.data()))
        natural = ollama->naturalWidth();
    else if (auto* unavailable = qobject_cast<LLMUnavailableBanner*>(m_banner.data()))
        natural = unavailable->naturalWidth();
    // Leaves a margin on both sides: in a view 400 wide, a banner wanting 500 gets 368 and starts
    // at x = 16. The outer max() keeps the width from going negative in a view narrower than the
    // margins.
    const int width = std::max(0, std::min(natural, this->width() - 2 * bannerSide));
    // Wrapped text grows taller as it narrows, so the height is asked for at the width just
    // chosen.
    const int height = m_banner->layout()->hasHeightForWidth() ? m_banner->layout()->totalHeightForWidth(width)
                                                               : m_banner->sizeHint().height();
    m_banner->setGeometry((this->width() - width) / 2, bannerTop, width, height);
    placeColumn();
}

void TriageView::placeColumn()
{
    // The banner lies over the content: the counter under it moves down to stay readable.
    const int top = m_banner ? std::max(columnTop, m_banner->geometry().bottom() + 1 + bannerTop) : columnTop;
    if (m_columnTop->sizeHint().height() == top)
        return;
    // changeSize() does not trigger a new layout by itself; the invalidate() after it does.
    m_columnTop->changeSize(0, top, QSizePolicy::Minimum, QSizePolicy::Fixed);
    m_scroll->widget()->layout()->invalidate();
}

void TriageView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // The banner's width and centring depend on the view's width.
    placeBanner();
}

void TriageView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    // The scroll viewport and its column do not fill their own backgrounds, so this colour shows
    // through them.
    painter.fillRect(rect(), Palette::canvas().resolve(appearanceOf(palette())));
}

bool TriageView::eventFilter(QObject* watched, QEvent* event)
{
    // The shortcuts apply only to key presses on the scroll area while cards are shown.
    if (watched != m_scroll || event->type() != QEvent::KeyPress ||
        m_presenter->content() != TriagePresenter::Content::cards)
        return QWidget::eventFilter(watched, event);
    switch (static_cast<QKeyEvent*>(event)->key()) {
    case Qt::Key_Left:
        m_presenter->move(-1);
        // Returning true consumes the key, so the scroll area does not act on it as well.
        return true;
    case Qt::Key_Right:
        m_presenter->move(+1);
        return true;
    case Qt::Key_Escape:
        m_presenter->dismissShown();
        return true;
    default:
        return QWidget::eventFilter(watched, event);
    }
}

} // namespace velk
