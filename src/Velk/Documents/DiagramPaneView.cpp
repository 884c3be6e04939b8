/*
 * Lays out a header over a content area in which the borrowed page, the waiting indicator, the
 * stopped notice and the error strip overlap. A change reported by the presenter runs one function
 * that reads the whole state again, takes or gives back the controller's view and then places the
 * layers. The view is a child of the content area only while it is borrowed: Qt deletes a widget's
 * children with it, so the view has to be unparented before the pane is destroyed.
 */
#include "DiagramPaneView.h"

#include "DiagramController.h"
#include "DiagramErrorStrip.h"
#include "DiagramPanePresenter.h"
#include "MiddleElidedLabel.h"
#include "PageFocusGuard.h"
#include "PaneHeaderButton.h"
#include "ProgressSpinner.h"

#include <Velk/AnswerSurface/GlassButton.h>
#include <Velk/Browser/PageHaltNotice.h>
#include <Velk/Shell/Palette.h>

#include <QEvent>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace velk {

DiagramPaneView::DiagramPaneView(TerminalSession& session, DiagramController& controller,
                                 std::function<void()> onClose, QWidget* parent)
    : SidePaneCard(parent)
    , m_controller(&controller)
    , m_presenter(new DiagramPanePresenter(session, controller, this))
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    m_title = new MiddleElidedLabel(paneTitleFont(), Palette::textPrimary(), this);
    m_reveal = makePaneHeaderButton(u"folder"_s, DiagramPanePresenter::revealHelp, this);
    m_close = makePaneHeaderButton(u"xmark"_s, DiagramPanePresenter::closeHelp, this);
    column->addLayout(makePaneHeaderRow(m_title, {m_reveal, m_close}));

    // The layers are placed by hand: the page or the indicator fills the area, the strip lies over
    // its bottom.
    m_content = new QWidget(this);
    m_content->installEventFilter(this);
    m_spinner = new ProgressSpinner(m_content);
    m_stopped = new PageHaltNotice(m_content);
    m_strip = new DiagramErrorStrip(m_content);
    column->addWidget(m_content, 1);

    connect(m_reveal, &QAbstractButton::clicked, this, [this] {
        if (m_controller)
            m_controller->revealInFinder();
    });
    connect(m_close, &QAbstractButton::clicked, this, [onClose = std::move(onClose)] {
        if (onClose)
            onClose();
    });
    connect(m_stopped, &PageHaltNotice::reloadRequested, this, [this] {
        if (m_controller)
            m_controller->reload();
    });
    connect(m_presenter, &DiagramPanePresenter::changed, this, &DiagramPaneView::showState);
    // No view has been adopted yet and a later one may replace it, so the guard is given a way to
    // ask for the current view, not a pointer.
    new PageFocusGuard([this] { return m_webView.data(); }, this);
    showState();
}

DiagramPaneView::~DiagramPaneView()
{
    releaseWebView();
}

void DiagramPaneView::showState()
{
    // A pane on its way out keeps no hold on the page.
    if (isHidden() && testAttribute(Qt::WA_WState_ExplicitShowHide)) {
        // A new pane also counts as hidden, but without the explicit flag, so the constructor's
        // call gets past this point.
        releaseWebView();
        return;
    }
    m_title->setText(m_presenter->title());
    m_reveal->setVisible(m_presenter->showsRevealButton());
    adoptWebView();
    m_spinner->setVisible(m_presenter->showsProgress());
    m_stopped->setTexts(m_presenter->stoppedTitle(), m_presenter->stoppedDetail());
    m_stopped->setVisible(m_presenter->showsStopped());
    // Adopting a view shows it unconditionally, so hiding it for a stopped page has to come after
    // that.
    if (m_webView)
        m_webView->setVisible(!m_presenter->showsStopped());
    const QString error = m_presenter->errorText();
    m_strip->setText(error);
    m_strip->setVisible(!error.isEmpty());
    layoutContent();
}

void DiagramPaneView::adoptWebView()
{
    QWidget* wanted = m_controller ? m_controller->webView() : nullptr;
    if (wanted == m_webView)
        return;
    releaseWebView();
    m_webView = wanted;
    if (!wanted)
        return;
    wanted->setParent(m_content);
    wanted->show();
    // The newly parented view lies above its older siblings; raising the notice and then the strip
    // leaves the strip on top.
    m_stopped->raise();
    m_strip->raise();
}

void DiagramPaneView::releaseWebView()
{
    if (QWidget* view = m_webView.data()) {
        m_webView = nullptr;
        // If the view has been given another parent meanwhile, it is left there.
        if (view->parentWidget() == m_content)
            view->setParent(nullptr);
    }
}

void DiagramPaneView::layoutContent()
{
    const QRect area = m_content->rect();
    if (m_webView)
        m_webView->setGeometry(area);
    m_spinner->setGeometry(area);
    m_stopped->setGeometry(area);
    // Asks about the strip relative to its parent, so it is placed even while the pane itself is
    // not on screen yet.
    if (m_strip->isVisibleTo(m_content)) {
        // Wrapped text makes the height depend on the width; the size hint serves when no such
        // height is given. In an area 300 pixels high, a strip of 40 starts at y = 260.
        const int height = m_strip->heightForWidth(area.width()) > 0 ? m_strip->heightForWidth(area.width())
                                                                      : m_strip->sizeHint().height();
        m_strip->setGeometry(0, area.height() - height, area.width(), height);
    }
}

bool DiagramPaneView::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_content && event->type() == QEvent::Resize)
        layoutContent();
    return SidePaneCard::eventFilter(watched, event);
}

} // namespace velk
