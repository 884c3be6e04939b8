/*
 * Builds one card from a pull request record and paints its rounded background. The constructor
 * lays out a header with title and bell, then the secondary lines and a footer, and keeps its own
 * copy of the record, which clicks and later age updates read. A click on the title gathers the
 * window's terminal sessions, lets ChangesCardText::target choose where the link goes, and then
 * carries out that choice.
 */
#include "ChangesPRCard.h"

#include "AuthorRow.h"
#include "ChangesCardText.h"
#include "ChangesLook.h"
#include "PullRequestTitleButton.h"

#include <Velk/Browser/BrowserController.h>
#include <Velk/Sessions/TerminalSession.h>
#include <Velk/Windows/WindowSessionModel.h>
#include <Velk/Yarrow/Pins/BellButton.h>

#include <QDesktopServices>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace velk {

using changesLook::TextStyle;

namespace {

constexpr int padding = 16;
constexpr qreal cornerRadius = 12;

QLabel* secondaryLine(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setFont(changesLook::font(TextStyle::subheadline));
    changesLook::setTextColour(*label, Palette::textSecondary());
    return label;
}

} // namespace

ChangesPRCard::ChangesPRCard(const YarrowProduct& product, const yarrow::YarrowPullRequest& pr,
                             const QList<yarrow::YarrowFeatureTag>& featureTags, bool showRepo, const QDateTime& now,
                             PinsStore& pins, WindowSessionModel* window, QWidget* parent)
    : HoverHighlightFrame(parent)
    , m_pr(pr)
    , m_window(window)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(padding, padding, padding, padding);
    layout->setSpacing(8);

    auto* header = new QHBoxLayout;
    header->setSpacing(8);
    m_title = new PullRequestTitleButton(pr.title, this);
    connect(m_title, &QAbstractButton::clicked, this, &ChangesPRCard::openPullRequest);
    header->addWidget(m_title, 1, Qt::AlignTop);
    m_bell = new BellButton(pins, product, ChangesCardText::bellEntity(pr), BellPresenter::Size::small, this);
    header->addWidget(m_bell, 0, Qt::AlignTop);
    layout->addLayout(header);

    layout->addWidget(secondaryLine(ChangesCardText::metaLine(pr, showRepo), this));
    const QString tags = ChangesCardText::tagLine(pr, featureTags);
    // Without tags no label is made, so the card has neither an empty row nor the extra layout
    // spacing around one.
    if (!tags.isEmpty()) {
        QLabel* tagLine = secondaryLine(tags, this);
        tagLine->setWordWrap(true);
        // Caps the wrapped tags at two lines: with a line spacing of 16 the label gets at most 32
        // px, and further lines are cut off.
        tagLine->setMaximumHeight(2 * tagLine->fontMetrics().lineSpacing());
        layout->addWidget(tagLine);
    }
    // The 4 px gap before the footer, between the stack's own gaps.
    layout->addSpacing(4 + layout->spacing());

    auto* footer = new QHBoxLayout;
    footer->setSpacing(8);
    footer->addWidget(new AuthorRow(pr.authorLogin, pr.authorAvatarURL, this));
    // The stretch takes the spare width, which keeps the author at the left edge and the age at
    // the right.
    footer->addStretch(1);
    m_age = secondaryLine(ChangesCardText::relativeAge(pr, now), this);
    footer->addWidget(m_age);
    layout->addLayout(footer);
}

void ChangesPRCard::openPullRequest()
{
    std::optional<QUuid> active;
    QList<QUuid> terminals;
    QList<TerminalSession*> sessions;
    // The QPointer is null when no window was given or it has since been destroyed; the target is
    // then chosen with no active session and an empty terminal list.
    if (m_window) {
        if (TerminalSession* session = m_window->activeSession())
            active = session->id();
        sessions = m_window->terminalSessions();
        for (TerminalSession* session : sessions)
            terminals.append(session->id());
    }
    const ChangesCardText::Target target = ChangesCardText::target(m_pr.htmlURL, active, terminals);
    switch (target.kind) {
    case ChangesCardText::Target::Kind::nothing:
        return;
    case ChangesCardText::Target::Kind::systemBrowser:
        QDesktopServices::openUrl(target.url);
        return;
    case ChangesCardText::Target::Kind::terminalPane:
        // The target carries only a session id, so the session is looked up again in the list
        // gathered above. The link is opened first and the window switched to that terminal
        // afterwards; if no id matches, nothing happens.
        for (TerminalSession* session : sessions)
            if (session->id() == target.session) {
                session->browserController().open(target.url, false);
                m_window->setViewMode(ViewMode::terminal(target.session));
                return;
            }
        return;
    }
}

void ChangesPRCard::setNow(const QDateTime& now)
{
    m_age->setText(ChangesCardText::relativeAge(m_pr, now));
}

void ChangesPRCard::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath outline;
    // A 1 px pen is centred on its path, so the half-pixel inset keeps the whole stroke inside the
    // widget: at a width of 100 the path runs from 0.5 to 99.5 and the stroke covers 0 to 100.
    outline.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), cornerRadius, cornerRadius);
    // The fill comes before the outline, as it would otherwise cover the inner half of the border.
    painter.fillPath(outline, changesLook::colour(*this, Palette::controlBackground()));
    painter.setPen(QPen(changesLook::colour(*this, Palette::separator()), 1));
    painter.drawPath(outline);
}

} // namespace velk
