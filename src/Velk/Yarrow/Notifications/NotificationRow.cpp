#include "NotificationRow.h"

#include "NotificationsDrawerModel.h"

#include <Velk/Shell/FocusRing.h>
#include <Velk/Yarrow/DotView.h>
#include <Velk/Yarrow/PaletteLabel.h>
#include <Velk/Yarrow/SymbolView.h>
#include <Velk/Yarrow/TextStyle.h>

#include <QBoxLayout>
#include <QPainter>
#include <QPainterPath>

using namespace Qt::StringLiterals;

namespace velk {

namespace {

constexpr int iconSide = 14;
constexpr int iconBox = 20;
constexpr int dotSide = 6;

// At most `lines` lines of wrapped text: the label is cut at that height.
void limitLines(QLabel* label, int lines)
{
    label->setWordWrap(true);
    label->setMaximumHeight(QFontMetrics(label->font()).lineSpacing() * lines);
}

} // namespace

NotificationRow::NotificationRow(yarrow::YarrowNotification notification, const QDateTime& now,
                                 std::function<void()> onRead, QWidget* parent)
    : QAbstractButton(parent)
    , m_notification(std::move(notification))
    , m_onRead(std::move(onRead))
{
    setCursor(Qt::ArrowCursor);
    // Reached with Tab, never taken by a click: a click leaves the keyboard where it was.
    setFocusPolicy(Qt::TabFocus);
    setAccessibleName(m_notification.title);
    // The dot and the weight of the title say it on screen; a screen reader says it in words.
    setAccessibleDescription(m_notification.isUnread() ? u"Unread"_s : u"Read"_s);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(14, 8, 14, 8);
    row->setSpacing(10);

    auto* icon = new SymbolView(NotificationsDrawerModel::symbolName(m_notification.triggerType), iconSide,
                                Palette::textSecondary(), this);
    icon->setFixedSize(iconBox, iconSide);
    auto* iconColumn = new QVBoxLayout();
    iconColumn->setContentsMargins(0, 1, 0, 0);
    iconColumn->addWidget(icon);
    iconColumn->addStretch(1);
    row->addLayout(iconColumn);

    auto* texts = new QVBoxLayout();
    texts->setSpacing(2);
    const bool unread = m_notification.isUnread();
    m_title = new PaletteLabel(m_notification.title,
                               textStyleFont(TextStyle::callout, unread ? QFont::DemiBold : QFont::Normal),
                               Palette::textPrimary(), this);
    limitLines(m_title, 2);
    texts->addWidget(m_title);
    auto* body = new PaletteLabel(m_notification.body, textStyleFont(TextStyle::subheadline), Palette::textSecondary(), this);
    limitLines(body, 3);
    texts->addWidget(body);
    texts->addSpacing(1);
    texts->addWidget(new PaletteLabel(NotificationsDrawerModel::ageText(m_notification.createdAt, now),
                                      textStyleFont(TextStyle::caption), Palette::textSecondary(), this));
    row->addLayout(texts, 1);

    if (unread) {
        auto* dotColumn = new QVBoxLayout();
        dotColumn->setContentsMargins(0, 6, 0, 0);
        m_dot = new DotView(dotSide, Palette::accent(), this);
        dotColumn->addWidget(m_dot);
        dotColumn->addStretch(1);
        row->addLayout(dotColumn);
    }
    for (QWidget* child : findChildren<QWidget*>())
        child->setAttribute(Qt::WA_TransparentForMouseEvents);

    connect(this, &QAbstractButton::clicked, this, [this] {
        if (m_notification.isUnread() && m_onRead)
            m_onRead();
    });
}

bool NotificationRow::showsDot() const
{
    return m_dot != nullptr;
}

QSize NotificationRow::sizeHint() const
{
    return layout()->sizeHint();
}

int NotificationRow::heightForWidth(int width) const
{
    return layout()->totalHeightForWidth(width);
}

void NotificationRow::paintEvent(QPaintEvent*)
{
    // The row draws nothing of its own but the focus ring: its parts are its children, and its whole
    // rectangle takes clicks.
    if (!hasFocus())
        return;
    QPainter painter(this);
    QPainterPath ring;
    ring.addRoundedRect(QRectF(rect()).adjusted(3, 2, -3, -2), 6, 6);
    paintFocusRing(painter, ring, appearanceOf(palette()));
}

} // namespace velk
