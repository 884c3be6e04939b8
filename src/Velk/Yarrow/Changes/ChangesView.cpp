/*
 * Builds the screen's widgets around a model and a presenter that it owns, and redraws them from
 * the presenter's state. Each change signal leads to refresh, which sets the header, picks one
 * page of a stacked layout and starts the toast moving in or out. The board page is filled the
 * first time it is needed and then kept. Widgets on that page and the settings sheet hold
 * references to the model, so the destructor removes them before the model goes.
 */
#include "ChangesView.h"

#include "ChangesEmptyView.h"
#include "ChangesFiltersBar.h"
#include "ChangesIconPill.h"
#include "ChangesKanbanGrid.h"
#include "ChangesLook.h"
#include "ChangesViewSettingsSheet.h"
#include <Velk/Yarrow/Connection/EmptyKeyView.h>

#include <Velk/Documents/ProgressSpinner.h>
#include <Velk/Shell/KeyboardHold.h>
#include <Velk/Shell/ReturnPress.h>
#include <Velk/Sidebar/EasedValue.h>
#include <Velk/Yarrow/Connection/YarrowPreference.h>

#include <Velk/Windows/WindowSessionModel.h>

#include <QEvent>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QStackedLayout>
#include <QVBoxLayout>

#include <cmath>
#include <Velk/Yarrow/YarrowMessages.h>

using namespace Qt::StringLiterals;

namespace velk {

using changesLook::TextStyle;

namespace {

constexpr int toastTop = 64;
constexpr std::chrono::milliseconds toastMoveTime{250};

} // namespace

ChangesView::ChangesView(Services services, WindowSessionModel* window, QWidget* parent)
    : QWidget(parent)
    , m_services(std::move(services))
    , m_window(window)
{
    // Reads from m_services, since the parameter has been moved from by now.
    m_model = std::make_unique<ChangesModel>(m_services.preference, m_services.pins, m_services.timing);
    // The presenter works on the model, so it is made second; it is also declared after the model
    // in the class and is therefore destroyed before it.
    m_presenter = std::make_unique<ChangesBoardPresenter>(*m_model, window, m_services.toastTime);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    auto* header = new QHBoxLayout;
    header->setContentsMargins(24, 20, 24, 14);
    header->setSpacing(6);
    // The leading stretch pushes the status text and both pills to the right edge.
    header->addStretch(1);
    m_status = new QLabel(this);
    m_status->setFont(changesLook::font(TextStyle::callout));
    m_status->setContentsMargins(0, 0, 6, 0);
    changesLook::setTextColour(*m_status, Palette::textSecondary());
    header->addWidget(m_status);
    m_actions = new ChangesIconPill(u"ellipsis"_s, u"Actions"_s, this);
    m_actionsMenu = new QMenu(m_actions);
    connect(m_actionsMenu, &QMenu::aboutToShow, this, &ChangesView::fillActionsMenu);
    // Its repositories are those of the board it opened over: it goes when the board is another
    // product's, or gone with its account.
    connect(m_model.get(), &ChangesModel::loadedProductChanged, m_actionsMenu, &QMenu::close);
    connect(m_actions, &QAbstractButton::clicked, this,
            [this] { m_actionsMenu->popup(m_actions->mapToGlobal(QPoint(0, m_actions->height() + 2))); });
    pressWithReturn(*m_actions);
    header->addWidget(m_actions);
    m_refresh = new ChangesIconPill(u"arrow.clockwise"_s, u"Refresh"_s, this);
    connect(m_refresh, &QAbstractButton::clicked, m_presenter.get(), &ChangesBoardPresenter::forceRefresh);
    header->addWidget(m_refresh);
    layout->addLayout(header);

    auto* contentArea = new QWidget(this);
    // Shows one page at a time; refresh chooses which. Every page is added here once, so switching
    // never rebuilds a page.
    m_content = new QStackedLayout(contentArea);
    m_placeholder = new EmptyKeyView(m_services.openSettings, contentArea);
    m_content->addWidget(m_placeholder);

    auto* spinnerPage = new QWidget(contentArea);
    auto* spinnerLayout = new QVBoxLayout(spinnerPage);
    m_spinner = new ProgressSpinner(spinnerPage);
    m_spinner->setFixedSize(32, 32);
    spinnerLayout->addWidget(m_spinner, 0, Qt::AlignCenter);
    m_content->addWidget(spinnerPage);

    m_banner = new QWidget(contentArea);
    auto* bannerLayout = new QVBoxLayout(m_banner);
    bannerLayout->setSpacing(12);
    bannerLayout->addStretch(1);
    m_bannerText = new QLabel(m_banner);
    m_bannerText->setWordWrap(true);
    m_bannerText->setAlignment(Qt::AlignHCenter);
    // The text set here must already be rich text, so refresh passes the message through
    // yarrowMessages::richText first.
    m_bannerText->setTextFormat(Qt::RichText);
    bannerLayout->addWidget(m_bannerText);
    m_retry = new QPushButton(u"Retry"_s, m_banner);
    connect(m_retry, &QPushButton::clicked, m_presenter.get(), &ChangesBoardPresenter::forceRefresh);
    bannerLayout->addWidget(m_retry, 0, Qt::AlignHCenter);
    bannerLayout->addStretch(1);
    m_content->addWidget(m_banner);

    m_empty = new ChangesEmptyView(contentArea);
    m_content->addWidget(m_empty);
    // Starts as an empty page with a layout; showBoard adds the filters and the grid to it later.
    m_board = new QWidget(contentArea);
    auto* boardLayout = new QVBoxLayout(m_board);
    boardLayout->setContentsMargins(0, 0, 0, 0);
    boardLayout->setSpacing(0);
    m_content->addWidget(m_board);
    m_nothing = new QWidget(contentArea);
    m_content->addWidget(m_nothing);
    layout->addWidget(contentArea, 1);

    // A direct child of the view that is in no layout, so it can lie over the content; placeToast
    // sets its size and position by hand.
    m_toast = new QLabel(this);
    m_toast->setFont(changesLook::font(TextStyle::callout));
    // Any markup in a toast message is shown literally instead of being interpreted.
    m_toast->setTextFormat(Qt::PlainText);
    m_toastOpacity = new QGraphicsOpacityEffect(m_toast);
    m_toast->setGraphicsEffect(m_toastOpacity);
    m_toast->hide();
    m_toastPresence = new EasedValue(*this, toastMoveTime);
    connect(m_toastPresence, &EasedValue::changed, this, &ChangesView::placeToast);

    // Connected before start, so that changes from the first load reach refresh. The direct call
    // to refresh puts the widgets into a valid state before that load begins.
    connect(m_presenter.get(), &ChangesBoardPresenter::changed, this, &ChangesView::refresh);
    refresh();
    m_presenter->start();
}

ChangesView::~ChangesView()
{
    // The widgets that read the model go before it.
    delete m_sheet.data();
    // Left to the QWidget destructor, the child widgets would be deleted only after the members,
    // and so after the model they refer to. Deleting the board page also deletes the filters and
    // the grid, which is why their pointers are cleared with it.
    delete m_board;
    m_board = nullptr;
    m_filters = nullptr;
    m_grid = nullptr;
}

QWidget* ChangesView::shownContent() const
{
    return m_content->currentWidget();
}

// Can be called at any time and repeatedly: it takes the whole state from the presenter and the
// model and keeps none of its own between calls.
void ChangesView::refresh()
{
    const std::optional<QString> status = m_presenter->statusText();
    m_status->setText(status.value_or(QString()));
    m_status->setVisible(status.has_value());
    m_actions->setVisible(m_presenter->actionsShown());
    setEnabledHoldingKeyboard(*m_actions, m_presenter->actionsEnabled());
    setEnabledHoldingKeyboard(*m_refresh, m_presenter->refreshEnabled());
    switch (m_presenter->content()) {
    case ChangesBoardPresenter::Content::placeholder:
        m_content->setCurrentWidget(m_placeholder);
        break;
    case ChangesBoardPresenter::Content::spinner:
        // The spinner is centred inside a page of its own, and it is that page, its parent, which
        // was added to the stack.
        m_content->setCurrentWidget(m_spinner->parentWidget());
        break;
    case ChangesBoardPresenter::Content::banner:
        m_bannerText->setText(yarrowMessages::richText(m_presenter->bannerMessage()));
        m_content->setCurrentWidget(m_banner);
        break;
    case ChangesBoardPresenter::Content::empty:
        m_content->setCurrentWidget(m_empty);
        break;
    case ChangesBoardPresenter::Content::board:
        // Filled before it becomes current, so the page is not shown empty the first time.
        showBoard();
        m_content->setCurrentWidget(m_board);
        break;
    case ChangesBoardPresenter::Content::nothing:
        m_content->setCurrentWidget(m_nothing);
        break;
    }
    const auto& toast = m_model->toast();
    if (toast) {
        m_toast->setText(*toast);
        const QString fill = changesLook::colour(*this, Palette::controlBackground()).name(QColor::HexArgb);
        const QString border = changesLook::colour(*this, Palette::separator()).name(QColor::HexArgb);
        const QString text = changesLook::colour(*this, Palette::textPrimary()).name(QColor::HexArgb);
        // The first arg call fills %1 to %3 with the colours and the second fills %4 with the
        // corner radius. The 16 is the 8 px padding above and below the text, so the ends come out
        // round: a text height of 17 gives (17 + 16) / 2 = 16.
        m_toast->setStyleSheet(u"QLabel { background: %1; border: 1px solid %2; color: %3; border-radius: %4px;"
                               " padding: 8px 14px; }"_s.arg(fill, border, text)
                                   .arg((m_toast->fontMetrics().height() + 16) / 2));
        m_toast->raise();
        m_toastPresence->setTarget(1);
    } else {
        // The last text stays while the toast leaves.
        m_toastPresence->setTarget(0);
    }
    placeToast();
}

// Fills the board page once. A set m_filters marks it as filled, so later refreshes keep the same
// filters and grid instead of stacking new ones below them.
void ChangesView::showBoard()
{
    if (m_filters)
        return;
    m_filters = new ChangesFiltersBar(*m_model, m_board);
    auto* padding = new QWidget(m_board);
    auto* paddingLayout = new QVBoxLayout(padding);
    paddingLayout->setContentsMargins(24, 0, 24, 16);
    paddingLayout->addWidget(m_filters);
    m_board->layout()->addWidget(padding);
    m_grid = new ChangesKanbanGrid(*m_model, m_services.pins, m_window, m_services.clockInterval, m_board);
    m_board->layout()->addWidget(m_grid);
}

// Rebuilds the menu from nothing each time it is about to show, so its repositories and retag
// entry match the presenter's state at that moment. An entry for all repositories passes nullopt
// to syncReviews, the others pass their own name.
void ChangesView::fillActionsMenu()
{
    m_actionsMenu->clear();
    QMenu* reviews = m_actionsMenu->addMenu(u"Refresh Reviews"_s);
    connect(reviews->addAction(u"All Repositories"_s), &QAction::triggered, this,
            [this] { m_model->syncReviews(std::nullopt); });
    const QStringList repositories = m_presenter->menuRepositories();
    if (!repositories.isEmpty()) {
        reviews->addSeparator();
        // The lambda captures the name by value, because the list it comes from is gone by the
        // time an entry is clicked.
        for (const QString& repository : repositories)
            connect(reviews->addAction(repository), &QAction::triggered, this,
                    [this, repository] { m_model->syncReviews(repository); });
    }
    // The retag entry appears only when the presenter has a title for it.
    if (const auto title = m_presenter->retagTitle())
        connect(m_actionsMenu->addAction(*title), &QAction::triggered, m_presenter.get(),
                &ChangesBoardPresenter::retagActiveRepository);
    m_actionsMenu->addSeparator();
    connect(m_actionsMenu->addAction(u"View Settings\u2026"_s), &QAction::triggered, this, &ChangesView::openViewSettings);
}

void ChangesView::openViewSettings()
{
    // One sheet at a time: a second request while it exists does nothing. WA_DeleteOnClose deletes
    // the sheet when it closes, which resets this QPointer and allows the next one to open.
    if (m_sheet)
        return;
    m_sheet = new ChangesViewSettingsSheet(*m_model, this);
    m_sheet->setAttribute(Qt::WA_DeleteOnClose);
    // Blocks input to the view's window while the sheet is open, but leaves other windows usable.
    m_sheet->setWindowModality(Qt::WindowModal);
    connect(m_sheet, &QDialog::finished, m_sheet, &QWidget::close);
    m_sheet->show();
}

void ChangesView::placeToast()
{
    // Entering and leaving, the toast fades while it moves between the top edge and its place.
    const qreal presence = m_toastPresence->value();
    // The size must fit the current text first, as both the centring and the vertical path below
    // depend on it.
    m_toast->adjustSize();
    // The top edge goes from just above the view at presence 0 to toastTop at presence 1. For a
    // toast 33 px high that is -33 to 64, and halfway -33 + 97 * 0.5 = 15.5, rounded to 16.
    m_toast->move((width() - m_toast->width()) / 2,
                  int(std::lround(-m_toast->height() + (toastTop + m_toast->height()) * presence)));
    m_toastOpacity->setOpacity(presence);
    // Hidden only once presence is back at 0, so the toast stays visible for the whole way out.
    m_toast->setVisible(presence > 0);
}

void ChangesView::resizeEvent(QResizeEvent* event)
{
    // The toast is in no layout, so it has to be centred again for the new width.
    QWidget::resizeEvent(event);
    placeToast();
}

void ChangesView::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    // The window coming back may mean the user signed in or out meanwhile.
    if (event->type() == QEvent::ActivationChange || event->type() == QEvent::PaletteChange)
        refresh();
}

} // namespace velk
