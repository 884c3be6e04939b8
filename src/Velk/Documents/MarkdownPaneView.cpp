/*
 * Lays out the header over a two-page stack and keeps them filled along two separate paths. The
 * presenter's changed() leads to showState, which rereads the title, buttons and message and picks
 * the page; the controller's blocksChanged leads to showBlocks, which hands over the new blocks.
 * Clicks travel the other way: copy to the presenter, reveal to the controller, close to the
 * callback given at construction, and links to the desktop or the file manager.
 */
#include "MarkdownPaneView.h"

#include "FileManagerReveal.h"
#include "MarkdownBlockList.h"
#include "MarkdownController.h"
#include "MarkdownPanePresenter.h"
#include "MiddleElidedLabel.h"
#include "PaneHeaderButton.h"

#include <Velk/AnswerSurface/GlassButton.h>
#include <Velk/Shell/Palette.h>
#include <VelkDocuments/MarkdownLinkAction.h>

#include <QDesktopServices>
#include <QFileInfo>
#include <QLabel>
#include <QStackedWidget>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace velk {

MarkdownPaneView::MarkdownPaneView(MarkdownController& controller, std::function<void()> onClose, QWidget* parent)
    : SidePaneCard(parent)
    , m_controller(&controller)
    , m_presenter(new MarkdownPanePresenter(controller, this))
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    m_title = new MiddleElidedLabel(paneTitleFont(), Palette::textPrimary(), this);
    m_copy = makePaneHeaderButton(u"doc.on.doc"_s, MarkdownPanePresenter::copyHelp, this);
    m_reveal = makePaneHeaderButton(u"folder"_s, MarkdownPanePresenter::revealHelp, this);
    m_close = makePaneHeaderButton(u"xmark"_s, MarkdownPanePresenter::closeHelp, this);
    column->addLayout(makePaneHeaderRow(m_title, {m_copy, m_reveal, m_close}));

    m_content = new QStackedWidget(this);
    m_message = new QLabel(m_content);
    m_message->setTextFormat(Qt::PlainText);
    m_message->setAlignment(Qt::AlignCenter);
    m_message->setWordWrap(true);
    m_message->setContentsMargins(22, 16, 22, 16);
    m_message->setFont(paneTitleFont());
    m_content->addWidget(m_message);
    m_blocks = new MarkdownBlockList(m_content);
    m_content->addWidget(m_blocks);
    column->addWidget(m_content, 1);

    connect(m_copy, &QAbstractButton::clicked, m_presenter, &MarkdownPanePresenter::copy);
    connect(m_reveal, &QAbstractButton::clicked, this, [this] {
        if (m_controller)
            m_controller->revealInFinder();
    });
    // The callback may be empty, and calling an empty std::function throws, hence the check.
    connect(m_close, &QAbstractButton::clicked, this, [onClose = std::move(onClose)] {
        if (onClose)
            onClose();
    });
    connect(m_blocks, &MarkdownBlockList::linkActivated, this, &MarkdownPaneView::activateLink);
    connect(m_presenter, &MarkdownPanePresenter::changed, this, &MarkdownPaneView::showState);
    connect(&controller, &MarkdownController::blocksChanged, this, &MarkdownPaneView::showBlocks);
    // The signals report only later changes, so whatever the controller already holds is shown by
    // running both paths once here.
    showBlocks();
    showState();
}

void MarkdownPaneView::showState()
{
    m_title->setText(m_presenter->title());
    // The document is a Tab stop of its own, named as the file it shows.
    m_blocks->setAccessibleName(m_presenter->title());
    m_copy->setVisible(m_presenter->showsCopyButton());
    const bool ticked = m_presenter->justCopied();
    m_copy->setSymbol(ticked ? u"checkmark"_s : u"doc.on.doc"_s);
    m_copy->setColour(ticked ? Palette::accent() : Palette::textSecondary());
    const QString message = m_presenter->message();
    m_message->setText(message);
    QPalette colours = m_message->palette();
    // The colour is resolved against the palette in force now, so it is worked out again on each
    // state change.
    colours.setColor(QPalette::WindowText, Palette::textSecondary().resolve(appearanceOf(palette())));
    m_message->setPalette(colours);
    // A message wins over the blocks: on a read error its page is on top, whatever the block list
    // still holds. The cast gives both arms of the conditional one pointer type.
    m_content->setCurrentWidget(message.isEmpty() ? static_cast<QWidget*>(m_blocks) : m_message);
}

void MarkdownPaneView::showBlocks()
{
    if (m_controller)
        m_blocks->setBlocks(m_controller->blocks());
}

void MarkdownPaneView::activateLink(const QUrl& url) const
{
    // The link is judged together with the folder of the open file; with no file open, or the
    // controller gone, the folder is empty.
    const QString folder = m_controller && m_controller->path()
        ? QFileInfo(m_controller->path()->toLocalFile()).absolutePath()
        : QString();
    const documents::MarkdownLinkAction action = documents::markdownLinkAction(url, folder);
    switch (action.kind) {
    case documents::MarkdownLinkAction::Kind::open:
        QDesktopServices::openUrl(action.url);
        break;
    case documents::MarkdownLinkAction::Kind::reveal:
        revealInFileManager(action.url.toLocalFile());
        break;
    case documents::MarkdownLinkAction::Kind::ignore:
        break;
    }
}

} // namespace velk
