/*
 * Builds the Updates screen and redraws it from its UpdatesModel. The model's changed signal leads
 * to refresh(), which asks content() which page of the stacked layout to show and fills that page
 * first. The show event and the two buttons start loads, whose outcome comes back through the same
 * signal. The status line runs on its own one-shot timer, rearmed by refreshStatus(), and the bell
 * follows the preference's context and cached apps instead of the model.
 */
#include "UpdatesView.h"

#include <Velk/Documents/ProgressSpinner.h>
#include <Velk/Shell/Appearance.h>
#include <Velk/Shell/KeyboardHold.h>
#include <Velk/Shell/Palette.h>
#include <Velk/Shell/RingedToolButton.h>
#include <Velk/Shell/SymbolImage.h>
#include <Velk/Yarrow/Connection/EmptyKeyView.h>
#include <Velk/Yarrow/Connection/YarrowPreference.h>
#include <Velk/Yarrow/Pages/DigestCardView.h>
#include <Velk/Yarrow/PaletteLabel.h>
#include <Velk/Yarrow/Pins/BellButton.h>
#include <Velk/Yarrow/TextStyle.h>

#include <VelkYarrow/UuidText.h>

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStackedLayout>
#include <QToolButton>
#include <QVBoxLayout>
#include <Velk/Yarrow/YarrowMessages.h>

using namespace Qt::StringLiterals;

namespace velk {

namespace {

constexpr int refreshSide = 26;
constexpr int refreshSymbol = 11;
constexpr qint64 minuteMs = 60'000;

} // namespace

UpdatesView::UpdatesView(YarrowPreference& preference, PinsStore& pins, std::function<void()> openSettings,
    UpdatesModel::Clock clock, QWidget* parent)
    : QWidget(parent)
    , m_preference(preference)
    , m_pins(pins)
    , m_model(preference, std::move(clock))
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    m_header = new QHBoxLayout;
    m_header->setContentsMargins(24, 20, 24, 14);
    m_header->setSpacing(6);
    // The stretch takes the spare width, so status, bell and refresh button sit together at the
    // trailing edge.
    m_header->addStretch(1);
    m_status = new PaletteLabel(QString(), textStyleFont(TextStyle::callout), Palette::textSecondary(), this);
    m_status->setContentsMargins(0, 0, 6, 0);
    m_header->addWidget(m_status);
    m_refresh = new RingedToolButton(this);
    m_refresh->setAutoRaise(true);
    m_refresh->setFixedSize(refreshSide, refreshSide);
    m_refresh->setIconSize(QSize(refreshSymbol, refreshSymbol));
    m_refresh->setToolTip(u"Refresh"_s);
    m_refresh->setAccessibleName(u"Refresh"_s);
    // Nobody waits for the task: a QCoro coroutine runs on after its Task object is dropped, and
    // the view learns the outcome from changed.
    connect(m_refresh, &QToolButton::clicked, this, [this] { [[maybe_unused]] auto task = m_model.refresh(true); });
    m_header->addWidget(m_refresh);
    layout->addLayout(m_header);

    auto* area = new QWidget(this);
    m_content = new QStackedLayout(area);
    m_placeholder = new EmptyKeyView(std::move(openSettings), area);
    m_content->addWidget(m_placeholder);
    m_loading = new QWidget(area);
    auto* loadingLayout = new QVBoxLayout(m_loading);
    auto* spinner = new ProgressSpinner(m_loading);
    spinner->setFixedSize(32, 32);
    loadingLayout->addWidget(spinner, 0, Qt::AlignCenter);
    m_content->addWidget(m_loading);

    m_error = new QWidget(area);
    auto* errorLayout = new QVBoxLayout(m_error);
    errorLayout->setSpacing(12);
    errorLayout->addStretch(1);
    m_errorMessage = new PaletteLabel(QString(), textStyleFont(TextStyle::body), Palette::textPrimary(), m_error);
    m_errorMessage->setTextFormat(Qt::RichText);
    m_errorMessage->setWordWrap(true);
    m_errorMessage->setAlignment(Qt::AlignHCenter);
    // A wrapped label in a centred slot is only as wide as its longest word: the width is fixed.
    m_errorMessage->setFixedWidth(440);
    errorLayout->addWidget(m_errorMessage, 0, Qt::AlignHCenter);
    m_retry = new QPushButton(u"Retry"_s, m_error);
    connect(m_retry, &QPushButton::clicked, this, [this] { [[maybe_unused]] auto task = m_model.refresh(true); });
    errorLayout->addWidget(m_retry, 0, Qt::AlignHCenter);
    errorLayout->addStretch(1);
    m_content->addWidget(m_error);

    // This page starts empty; refresh() puts a card in it once there is a digest.
    m_cardSlot = new QWidget(area);
    auto* cardLayout = new QVBoxLayout(m_cardSlot);
    cardLayout->setContentsMargins(0, 0, 0, 0);
    m_content->addWidget(m_cardSlot);
    m_noDigest = new PaletteLabel(QString(), textStyleFont(TextStyle::body), Palette::textSecondary(), area);
    // Plain text keeps the label from guessing at markup, so characters such as < show as typed.
    m_noDigest->setTextFormat(Qt::PlainText);
    m_noDigest->setAlignment(Qt::AlignCenter);
    m_content->addWidget(m_noDigest);
    layout->addWidget(area, 1);

    // Single shot, because the wait differs from one round to the next: refreshStatus() sets it
    // anew each time.
    m_minute.setSingleShot(true);
    connect(&m_minute, &QTimer::timeout, this, &UpdatesView::refreshStatus);
    connect(&m_model, &UpdatesModel::changed, this, &UpdatesView::refresh);
    connect(&m_preference.context(), &YarrowContext::changed, this, &UpdatesView::refreshBell);
    connect(&m_preference, &YarrowPreference::cachedAppsChanged, this, &UpdatesView::refreshBell);
    paintRefreshSymbol();
    // This must follow the header's set-up, since the bell is inserted at the refresh button's
    // place in it.
    refreshBell();
    refresh();
}

UpdatesView::~UpdatesView()
{
    // The destructor's body runs before the members are destroyed, so the load is dropped while
    // the model still exists.
    m_model.cancelLoad();
}

QWidget* UpdatesView::currentContent() const
{
    return m_content->currentWidget();
}

void UpdatesView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    m_preference.noticeShown();
    // Draws the present state and restarts the minute timer, which hideEvent() stopped, before a
    // load is asked for; that call may start none.
    refresh();
    [[maybe_unused]] auto task = m_model.refresh(false);
}

void UpdatesView::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    m_minute.stop();
}

void UpdatesView::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::PaletteChange)
        paintRefreshSymbol();
}

void UpdatesView::paintRefreshSymbol()
{
    const QColor colour = Palette::textPrimary().resolve(appearanceOf(palette()));
    // The icon is an image in one fixed colour, so changeEvent() has it drawn again when the
    // palette changes.
    m_refresh->setIcon(QIcon(QPixmap::fromImage(
        SymbolImage::render(u"arrow.clockwise"_s, QSize(refreshSymbol, refreshSymbol), colour, devicePixelRatioF()))));
}

void UpdatesView::refresh()
{
    setEnabledHoldingKeyboard(*m_refresh, m_model.refreshEnabled());
    refreshStatus();
    switch (m_model.content()) {
    case UpdatesModel::Content::emptyKey:
        m_content->setCurrentWidget(m_placeholder);
        break;
    case UpdatesModel::Content::loading:
        m_content->setCurrentWidget(m_loading);
        break;
    case UpdatesModel::Content::error:
        // The message may hold commands in backticks, and the label is set to rich text, so it
        // goes through richText(), which also escapes markup.
        m_errorMessage->setText(yarrowMessages::richText(m_model.errorMessage()));
        m_content->setCurrentWidget(m_error);
        break;
    case UpdatesModel::Content::digest:
        // The card is kept while the digest is equal, so a change that leaves the digest alone
        // does not rebuild it. Reading *m_model.digest() relies on content() answering digest only
        // when there is one.
        if (!m_card || !(m_card->digest() == *m_model.digest())) {
            // Deleting the old card also takes it out of the slot's layout; on the first digest
            // m_card is null and the delete does nothing.
            delete m_card;
            m_card = new DigestCardView(*m_model.digest(), m_cardSlot);
            m_cardSlot->layout()->addWidget(m_card);
        }
        m_content->setCurrentWidget(m_cardSlot);
        break;
    case UpdatesModel::Content::noDigest:
        m_noDigest->setText(m_model.noDigestText());
        m_content->setCurrentWidget(m_noDigest);
        break;
    }
}

void UpdatesView::refreshStatus()
{
    m_status->setText(m_model.statusLine());
    m_minute.stop();
    const auto& fetched = m_preference.lastFetchedAt();
    // Without a fetch there is no age to keep current, and a hidden view does not wake;
    // showEvent() comes back here through refresh().
    if (!fetched || !isVisible())
        return;
    // A fetch time ahead of the system clock counts as just now, which keeps the remainder below
    // from going negative.
    const qint64 elapsed = std::max<qint64>(0, fetched->msecsTo(QDateTime::currentDateTimeUtc()));
    // Waits for the next full minute since the fetch: 130 seconds after it, 130000 % 60000 =
    // 10000, so the timer runs 50000 ms and fires at three minutes. On an exact minute the wait is
    // a whole 60000 ms, never zero, so the timer cannot spin.
    m_minute.start(int(minuteMs - elapsed % minuteMs));
}

void UpdatesView::refreshBell()
{
    // The bell is the chosen product's under the account in force: once either changes it is made
    // anew, and the old one, pressed meanwhile, writes nothing.
    const auto target = m_preference.context().target();
    const auto product = target ? std::optional(target->product()) : std::nullopt;
    // Both signals can arrive with the product unchanged; the bell then stays as it is.
    if (product == m_bellProduct)
        return;
    m_bellProduct = product;
    delete m_bell;
    // Cleared before the early return, so standupBell() gives null, not a deleted button, when no
    // product is chosen.
    m_bell = nullptr;
    if (!product)
        return;
    const yarrow::YarrowApp& app = product->app;
    m_bell = new BellButton(m_pins, *product,
                            {u"standup"_s, yarrow::uuidText(app.id), app.name + u" standup"_s, std::nullopt},
                            BellPresenter::Size::medium, this);
    m_header->insertWidget(m_header->indexOf(m_refresh), m_bell);
    // Tab meets the bell where it stands, before the refresh button.
    QWidget::setTabOrder(m_bell, m_refresh);
}

} // namespace velk
