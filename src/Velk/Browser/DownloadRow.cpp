#include "DownloadRow.h"

#include "DownloadManager.h"
#include "DownloadRowPresenter.h"

#include <Velk/Documents/FileManagerReveal.h>
#include <Velk/Documents/MiddleElidedLabel.h>
#include <Velk/Shell/Palette.h>
#include <Velk/Shell/SymbolImage.h>

#include <QDesktopServices>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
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

QPixmap symbolPixmap(const QString& name, int pixels, const QColor& colour, qreal ratio)
{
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
    setAttribute(Qt::WA_Hover);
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
    row->addLayout(column, 1);
    row->addSpacing(4);

    m_action = new QToolButton(this);
    m_action->setAutoRaise(true);
    m_action->setFocusPolicy(Qt::NoFocus);
    m_action->setIconSize(QSize(actionPixels, actionPixels));
    row->addWidget(m_action);

    connect(m_action, &QToolButton::clicked, this, &DownloadRow::runAction);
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
    m_progress->setVisible(DownloadRowPresenter::showsProgressBar(*m_item));
    m_progress->setValue(int(m_item->fractionCompleted() * 1000));
    m_status->setText(DownloadRowPresenter::statusText(*m_item));
    QPalette statusPalette = m_status->palette();
    statusPalette.setColor(QPalette::WindowText, DownloadRowPresenter::statusColor(*m_item).resolve(appearance));
    m_status->setPalette(statusPalette);
    const auto action = DownloadRowPresenter::action(phase);
    m_action->setVisible(action.has_value());
    if (action) {
        m_action->setIcon(symbolPixmap(DownloadRowPresenter::actionSymbol(*action), actionPixels,
                                       Palette::textSecondary().resolve(appearance), ratio));
        m_action->setToolTip(DownloadRowPresenter::actionHelp(*action));
    }
}

void DownloadRow::runAction()
{
    if (!m_item)
        return;
    const auto action = DownloadRowPresenter::action(m_item->phase().kind);
    if (action == DownloadRowPresenter::Action::cancel)
        m_manager.cancel(*m_item);
    else if (action == DownloadRowPresenter::Action::showInFileManager && m_item->destinationPath())
        revealInFileManager(*m_item->destinationPath());
}

void DownloadRow::open()
{
    if (!m_item)
        return;
    switch (DownloadRowPresenter::opening(*m_item)) {
    case DownloadRowPresenter::Opening::open:
        QDesktopServices::openUrl(QUrl::fromLocalFile(*m_item->destinationPath()));
        break;
    case DownloadRowPresenter::Opening::reveal:
        revealInFileManager(*m_item->destinationPath());
        break;
    case DownloadRowPresenter::Opening::none:
        break;
    }
}

void DownloadRow::paintEvent(QPaintEvent*)
{
    if (!m_hovering)
        return;
    QPainter painter(this);
    painter.fillRect(rect(), withOpacity(Palette::controlBackground().resolve(appearanceOf(palette())), 0.6));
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
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        open();
    QWidget::mouseReleaseEvent(event);
}

void DownloadRow::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::PaletteChange)
        showState();
}

} // namespace velk
