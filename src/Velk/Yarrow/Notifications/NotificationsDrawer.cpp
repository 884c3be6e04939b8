#include "NotificationsDrawer.h"

#include "NotificationRow.h"
#include "NotificationsStore.h"

#include <Velk/Documents/ProgressSpinner.h>
#include <Velk/Shell/LayoutFocus.h>
#include <Velk/Shell/PopupKeyboard.h>
#include <Velk/Shell/RingedToolButton.h>
#include <Velk/Yarrow/Connection/YarrowPreference.h>
#include <Velk/Yarrow/Divider.h>
#include <Velk/Yarrow/PaletteLabel.h>
#include <Velk/Yarrow/SymbolView.h>
#include <Velk/Yarrow/TextStyle.h>

#include <QBoxLayout>
#include <QEvent>
#include <QPainter>
#include <QPointer>
#include <QScrollArea>
#include <QStackedLayout>
#include <QToolButton>

#include <QCoro/QCoroTask>
#include <Velk/Yarrow/YarrowMessages.h>

using namespace Qt::StringLiterals;

namespace velk {

namespace {

using Content = NotificationsDrawerModel::Content;

constexpr qreal rowDividerOpacity = 0.4;

// Shows the store's notifications once loaded, then keeps them fresh while the drawer stays up.
QCoro::Task<void> loadThenPoll(QPointer<NotificationsDrawer> drawer, QPointer<NotificationsStore> store)
{
    auto loaded = store->load(true);
    co_await loaded;
    // A drawer closed meanwhile has already stopped the polling and must not start it again.
    if (drawer && store && drawer->isVisible())
        store->startPolling(NotificationsDrawer::pollInterval);
}

QWidget* centredBlock(QWidget* parent, int spacing)
{
    auto* block = new QWidget(parent);
    auto* layout = new QVBoxLayout(block);
    layout->setContentsMargins(20, 20, 20, 20);
    layout->setSpacing(spacing);
    layout->addStretch(1);
    return block;
}

PaletteLabel* centredLabel(const QString& text, TextStyle style, const DynamicColor& colour, QWidget* parent)
{
    auto* label = new PaletteLabel(text, textStyleFont(style), colour, parent);
    label->setAlignment(Qt::AlignCenter);
    label->setWordWrap(true);
    return label;
}

void finishBlock(QWidget* block)
{
    static_cast<QVBoxLayout*>(block->layout())->addStretch(1);
}

} // namespace

NotificationsDrawer::NotificationsDrawer(NotificationsStore& store, QWidget* parent)
    : QWidget(parent)
    , m_store(store)
{
    setFixedSize(fixedSize);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto* header = new QHBoxLayout();
    header->setContentsMargins(14, 10, 10, 10);
    header->addWidget(new PaletteLabel(u"Notifications"_s, textStyleFont(TextStyle::headline), Palette::textPrimary(), this));
    header->addStretch(1);
    auto* markAllRead = new RingedToolButton(this);
    markAllRead->setText(u"Mark all read"_s);
    markAllRead->setAutoRaise(true);
    markAllRead->setFont(textStyleFont(TextStyle::callout));
    markAllRead->setCursor(Qt::ArrowCursor);
    // Room round the text for the focus ring, taken from the header's right margin.
    markAllRead->setStyleSheet(u"QToolButton { border: none; padding: 1px 4px; background: transparent; }"_s);
    connect(markAllRead, &QToolButton::clicked, this, [this] { m_store.markAllRead(); });
    m_markAllRead = markAllRead;
    header->addWidget(m_markAllRead);
    column->addLayout(header);
    column->addWidget(new Divider(1.0, this));

    auto* content = new QWidget(this);
    m_stack = new QStackedLayout(content);
    column->addWidget(content, 1);

    m_loadingPage = new QWidget(content);
    auto* loadingLayout = new QVBoxLayout(m_loadingPage);
    loadingLayout->addWidget(new ProgressSpinner(m_loadingPage), 0, Qt::AlignCenter);
    m_stack->addWidget(m_loadingPage);

    m_errorPage = centredBlock(content, 8);
    m_errorPage->layout()->addWidget(
        centredLabel(u"Couldn't load notifications"_s, TextStyle::callout, Palette::textPrimary(), m_errorPage));
    m_errorText = centredLabel({}, TextStyle::caption, Palette::textSecondary(), m_errorPage);
    m_errorPage->layout()->addWidget(m_errorText);
    finishBlock(m_errorPage);
    m_stack->addWidget(m_errorPage);

    auto* scroll = new QScrollArea(content);
    scroll->setFrameShape(QFrame::NoFrame);
    // Tab goes from row to row; the list itself is no stop.
    scroll->setFocusPolicy(Qt::NoFocus);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    scroll->viewport()->setAutoFillBackground(false);
    m_listContent = new QWidget(scroll);
    // Left to itself the list would be at least as tall as its rows wrapped at their narrowest, far
    // taller than they are at the drawer's width, and the scroll area would make room for that below
    // the last row. A minimum of its own lets the scroll area size it to the rows at its width.
    m_listContent->setMinimumHeight(1);
    m_listLayout = new QVBoxLayout(m_listContent);
    m_listLayout->setContentsMargins(0, 6, 0, 6);
    m_listLayout->setSpacing(0);
    scroll->setWidget(m_listContent);
    // The list lies on the drawer's own surface; the scroll area would paint the window colour under it.
    m_listContent->setAutoFillBackground(false);
    m_listPage = scroll;
    m_stack->addWidget(m_listPage);

    m_emptyPage = centredBlock(content, 6);
    auto* bellOff = new SymbolView(u"bell.slash"_s, 22, Palette::textSecondary(), m_emptyPage);
    m_emptyPage->layout()->addWidget(bellOff);
    m_emptyPage->layout()->setAlignment(bellOff, Qt::AlignHCenter);
    m_emptyPage->layout()->addWidget(centredLabel(u"Nothing yet"_s, TextStyle::callout, Palette::textPrimary(), m_emptyPage));
    m_emptyPage->layout()->addWidget(
        centredLabel(u"Subscribe to PRs, features, or specs and you'll see updates here."_s, TextStyle::caption,
                     Palette::textSecondary(), m_emptyPage));
    finishBlock(m_emptyPage);
    m_stack->addWidget(m_emptyPage);

    m_keyRejectedPage = centredBlock(content, 6);
    auto* key = new SymbolView(u"key"_s, 22, Palette::textSecondary(), m_keyRejectedPage);
    m_keyRejectedPage->layout()->addWidget(key);
    m_keyRejectedPage->layout()->setAlignment(key, Qt::AlignHCenter);
    m_keyRejectedPage->layout()->addWidget(centredLabel(yarrowMessages::keyRejectedTitle(), TextStyle::callout,
                                                        Palette::textPrimary(), m_keyRejectedPage));
    auto* advice = centredLabel(yarrowMessages::richText(yarrowMessages::keyRejectedAdvice()), TextStyle::caption,
                                Palette::textSecondary(), m_keyRejectedPage);
    advice->setTextFormat(Qt::RichText);
    m_keyRejectedPage->layout()->addWidget(advice);
    finishBlock(m_keyRejectedPage);
    m_stack->addWidget(m_keyRejectedPage);

    connect(&m_store, &NotificationsStore::notificationsChanged, this, [this] {
        rebuildList();
        refresh();
    });
    connect(&m_store, &NotificationsStore::loadingChanged, this, &NotificationsDrawer::refresh);
    connect(&m_store, &NotificationsStore::lastErrorChanged, this, &NotificationsDrawer::refresh);
    // A refusal, new credentials and the app list's arrival change what an empty drawer says.
    connect(&m_store.preference(), &YarrowPreference::tokenSourceChanged, this, &NotificationsDrawer::refresh);
    connect(&m_store.preference(), &YarrowPreference::cachedAppsChanged, this, &NotificationsDrawer::refresh);
    rebuildList();
    refresh();
}

QList<NotificationRow*> NotificationsDrawer::rows() const
{
    return m_listContent->findChildren<NotificationRow*>();
}

QStringList NotificationsDrawer::sectionTitles() const
{
    return m_sectionTitles;
}

void NotificationsDrawer::refresh()
{
    m_markAllRead->setVisible(NotificationsDrawerModel::showsMarkAllRead(m_store));
    QPalette accent = m_markAllRead->palette();
    accent.setColor(QPalette::ButtonText, Palette::accent().resolve(appearanceOf(palette())));
    m_markAllRead->setPalette(accent);
    m_content = NotificationsDrawerModel::content(m_store);
    switch (m_content) {
    case Content::loading:
        m_stack->setCurrentWidget(m_loadingPage);
        break;
    case Content::error:
        m_errorText->setText(m_store.lastError().value_or(QString()));
        m_stack->setCurrentWidget(m_errorPage);
        break;
    case Content::list:
        m_stack->setCurrentWidget(m_listPage);
        break;
    case Content::empty:
        m_stack->setCurrentWidget(m_emptyPage);
        break;
    case Content::keyRejected:
        m_stack->setCurrentWidget(m_keyRejectedPage);
        break;
    }
    passKeyboardOn(*window());
}

void NotificationsDrawer::rebuildList()
{
    // The keyboard stays in its place in the list, over a row read with Space or a new poll.
    const int focused = layoutFocus::focusedIndex(*m_listLayout);
    // A row may be the sender of the click that changed the list: the old rows go once it has returned.
    while (QLayoutItem* item = m_listLayout->takeAt(0)) {
        if (QWidget* widget = item->widget()) {
            widget->hide();
            widget->setParent(nullptr);
            widget->deleteLater();
        }
        delete item;
    }
    m_sectionTitles.clear();
    const QDateTime now = m_store.now();
    for (const NotificationsDrawerModel::Section& section :
         NotificationsDrawerModel::grouped(m_store.notifications(), now)) {
        m_sectionTitles.append(section.title);
        auto* title = new PaletteLabel(section.title, textStyleFont(TextStyle::caption), Palette::textSecondary(),
                                       m_listContent);
        title->setContentsMargins(14, 8, 14, 4);
        m_listLayout->addWidget(title);
        for (const yarrow::YarrowNotification& notification : section.notifications) {
            m_listLayout->addWidget(new NotificationRow(
                notification, now, [this, notification] { m_store.markRead(notification); }, m_listContent));
            m_listLayout->addWidget(new Divider(rowDividerOpacity, m_listContent));
        }
    }
    m_listLayout->addStretch(1);
    layoutFocus::restore(*m_listLayout, focused);
}

void NotificationsDrawer::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    m_store.preference().noticeShown();
    refresh();
    [[maybe_unused]] auto task = loadThenPoll(this, &m_store);
}

void NotificationsDrawer::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    m_store.stopPolling();
}

void NotificationsDrawer::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::PaletteChange)
        refresh();
}

void NotificationsDrawer::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), Palette::cardBackground().resolve(appearanceOf(palette())));
}

} // namespace velk
