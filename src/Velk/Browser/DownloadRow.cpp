/*
 * Builds the row's widgets once and refills them from the item through DownloadRowPresenter, which
 * decides every text, symbol and colour. The item's `changed` signal and a palette change both
 * lead to showState(), which reads everything anew, so the row keeps no copy of the download's
 * state. Clicks and keys end in open() or runAction(), which look at the item again before acting.
 * The item is held by a QPointer and may go before the row does, so each of these returns early
 * once it is null.
 */
#include "DownloadRow.h"

#include "DownloadManager.h"
#include "DownloadRowPresenter.h"

#include <Velk/Documents/FileManagerReveal.h>
#include <Velk/Documents/MiddleElidedLabel.h>
#include <Velk/Sessions/FolderQuestion.h>
#include <Velk/Shell/AccessibleRole.h>
#include <Velk/Shell/FocusRing.h>
#include <Velk/Shell/Palette.h>
#include <Velk/Shell/RingedToolButton.h>
#include <Velk/Shell/SymbolImage.h>

#include <QDesktopServices>
#include <QEvent>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QProgressBar>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace velk {

namespace {

constexpr int iconPixels = 16;
constexpr int iconColumn = 22;
constexpr int actionPixels = 14;
constexpr qreal focusRingRadius = 6;

QPixmap symbolPixmap(const QString& name, int pixels, const QColor& colour, qreal ratio)
{
    // Qt divides a pixmap's size by its device pixel ratio when drawing, so a 32 pixel wide image
    // at ratio 2 takes up 16 units.
    QPixmap pixmap = QPixmap::fromImage(SymbolImage::render(name, QSize(pixels, pixels), colour, ratio));
    pixmap.setDevicePixelRatio(ratio);
    return pixmap;
}

} // namespace

DownloadRow::DownloadRow(DownloadManager& manager, DownloadItem& item, QWidget* parent)
    : QWidget(parent)
    , m_manager(manager)
    , m_item(&item)
{
    // Before any child is added, which has screen readers read the row already.
    accessibleRole::set(*this, QAccessible::ListItem);
    setAttribute(Qt::WA_Hover);
    // The list gives the keyboard to one row at a time.
    setFocusPolicy(Qt::NoFocus);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(12, 8, 12, 8);
    row->setSpacing(10);
    m_icon = new QLabel(this);
    m_icon->setFixedWidth(iconColumn);
    m_icon->setAlignment(Qt::AlignCenter);
    row->addWidget(m_icon);

    auto* column = new QVBoxLayout;
    column->setSpacing(3);
    QFont nameFont = font();
    nameFont.setPixelSize(12);
    nameFont.setWeight(QFont::Medium);
    m_name = new MiddleElidedLabel(nameFont, Palette::textPrimary(), this);
    column->addWidget(m_name);
    m_progress = new QProgressBar(this);
    // The bar counts in thousandths: showState() multiplies the fraction by 1000 and cuts the
    // rest, so 0.4567 becomes 456.
    m_progress->setRange(0, 1000);
    m_progress->setTextVisible(false);
    m_progress->setFixedHeight(6);
    column->addWidget(m_progress);
    m_status = new QLabel(this);
    QFont statusFont = font();
    statusFont.setPixelSize(10);
    m_status->setFont(statusFont);
    // A file kept out of the downloads folder names why and where: more than the row's width.
    m_status->setWordWrap(true);
    column->addWidget(m_status);
    // The stretch of 1 gives the column the width that the icon and the button leave over.
    row->addLayout(column, 1);
    row->addSpacing(4);

    m_action = new RingedToolButton(this);
    m_action->setAutoRaise(true);
    m_action->setFocusPolicy(Qt::NoFocus);
    m_action->setIconSize(QSize(actionPixels, actionPixels));
    row->addWidget(m_action);

    connect(m_action, &QToolButton::clicked, this, &DownloadRow::runAction);
    // The signal only tells of later changes, so showState() is called once by hand to fill the
    // row as it is now.
    connect(&item, &DownloadItem::changed, this, &DownloadRow::showState);
    showState();
}

void DownloadRow::showState()
{
    if (!m_item)
        return;
    const Appearance appearance = appearanceOf(palette());
    const qreal ratio = devicePixelRatioF();
    const auto phase = m_item->phase().kind;
    m_icon->setPixmap(symbolPixmap(DownloadRowPresenter::iconSymbol(phase), iconPixels,
                                   DownloadRowPresenter::iconColor(phase).resolve(appearance), ratio));
    m_name->setText(m_item->filename());
    setAccessibleName(m_item->filename());
    m_progress->setVisible(DownloadRowPresenter::showsProgressBar(*m_item));
    m_progress->setValue(int(DownloadRowPresenter::progressFraction(*m_item) * 1000));
    m_status->setText(DownloadRowPresenter::statusText(*m_item));
    setAccessibleDescription(m_status->text());
    // The colour is set on the label's palette and not on the row's: changing the row's own would
    // send it a PaletteChange, and changeEvent() would call showState() again from within itself.
    QPalette statusPalette = m_status->palette();
    statusPalette.setColor(QPalette::WindowText, DownloadRowPresenter::statusColor(*m_item).resolve(appearance));
    m_status->setPalette(statusPalette);
    const auto action = DownloadRowPresenter::action(*m_item);
    m_action->setVisible(action.has_value());
    if (action) {
        m_action->setIcon(symbolPixmap(DownloadRowPresenter::actionSymbol(*action), actionPixels,
                                       Palette::textSecondary().resolve(appearance), ratio));
        m_action->setToolTip(DownloadRowPresenter::actionHelp(*action));
        m_action->setAccessibleName(DownloadRowPresenter::actionHelp(*action));
    }
}

void DownloadRow::runAction()
{
    if (!m_item)
        return;
    // Worked out afresh at the click instead of being remembered from the last showState(). Once
    // the item has begun to move into the folder there is no action, and an empty optional equals
    // neither value below, so nothing happens.
    const auto action = DownloadRowPresenter::action(*m_item);
    if (action == DownloadRowPresenter::Action::cancel)
        m_manager.cancel(*m_item);
    else if (action == DownloadRowPresenter::Action::showInFileManager && m_item->destinationPath())
        revealInFileManager(*m_item->destinationPath());
}

void DownloadRow::open()
{
    // Return, Space and clicks arrive here in every phase; without a completed phase and a path
    // they do nothing.
    if (!m_item || m_item->phase().kind != DownloadItem::Phase::Kind::completed || !m_item->destinationPath())
        return;
    // Whether the file could run as a program is read from it, off the GUI thread: the downloads
    // folder may be on a mount that stops answering. A click the folder does not answer in time is
    // dropped rather than opening the file out of the blue later.
    const QString path = *m_item->destinationPath();
    // Held by both callbacks through a shared pointer, since a plain local would be gone if they
    // run after open() has returned. Once the last callback has set it, an answer that still
    // arrives is ignored.
    auto late = std::make_shared<bool>(false);
    FolderQuestion::askLater<DownloadRowPresenter::Opening>(
        QFileInfo(path).absolutePath(), this, [path] { return DownloadRowPresenter::openingOfFile(path); },
        [path, late](DownloadRowPresenter::Opening opening) {
            if (*late)
                return;
            if (opening == DownloadRowPresenter::Opening::open)
                QDesktopServices::openUrl(QUrl::fromLocalFile(path));
            else if (opening == DownloadRowPresenter::Opening::reveal)
                revealInFileManager(path);
        },
        [late] { *late = true; });
}

void DownloadRow::paintEvent(QPaintEvent*)
{
    // Hover and keyboard focus share the tinted background; only the focus adds the ring. With
    // neither, nothing is painted and the parent shows through.
    const bool keyboard = hasFocus();
    if (!m_hovering && !keyboard)
        return;
    QPainter painter(this);
    const Appearance appearance = appearanceOf(palette());
    painter.fillRect(rect(), withOpacity(Palette::controlBackground().resolve(appearance), 0.6));
    if (keyboard) {
        QPainterPath ring;
        // Pulled in from the edges because painting is clipped to the widget: a row of 300 by 50
        // gets a ring of 296 by 47.
        ring.addRoundedRect(QRectF(rect()).adjusted(2, 1.5, -2, -1.5), focusRingRadius, focusRingRadius);
        paintFocusRing(painter, ring, appearance);
    }
}

void DownloadRow::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space:
        open();
        event->accept();
        return;
    default:
        // The base class leaves keys it does not use unaccepted, so they travel on to the parent
        // widget.
        QWidget::keyPressEvent(event);
    }
}

void DownloadRow::focusInEvent(QFocusEvent* event)
{
    // paintEvent() reads hasFocus() each time, so a repaint is all that gaining or losing the
    // focus needs.
    update();
    QWidget::focusInEvent(event);
}

void DownloadRow::focusOutEvent(QFocusEvent* event)
{
    update();
    QWidget::focusOutEvent(event);
}

void DownloadRow::enterEvent(QEnterEvent* event)
{
    m_hovering = true;
    update();
    QWidget::enterEvent(event);
}

void DownloadRow::leaveEvent(QEvent* event)
{
    m_hovering = false;
    update();
    QWidget::leaveEvent(event);
}

void DownloadRow::mouseReleaseEvent(QMouseEvent* event)
{
    // Qt sends the release to the widget that was pressed, even when the pointer has left it.
    // Checking the position lets the user slide off the row to call the click off. A left click on
    // the action button is taken by the button and does not open the file.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        open();
    QWidget::mouseReleaseEvent(event);
}

void DownloadRow::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    // The symbols are pixmaps with their colour drawn in, so they have to be rendered again for
    // the new palette.
    if (event->type() == QEvent::PaletteChange)
        showState();
}

} // namespace velk
