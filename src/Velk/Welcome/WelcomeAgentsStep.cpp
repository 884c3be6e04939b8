/*
 * Builds the tour's launch page and rebuilds its lower part whenever the welcome model reports a
 * change of the detected agents. A scan delivers its list to the model, not to the page, and
 * showBody reads it from there. The body has three forms: a scanning line while the model has no
 * list, suggestions followed by the launch rows when the list is empty, and the launch rows alone
 * otherwise. A click on a card hands its row and the window to launchWelcomeRow.
 */
#include "WelcomeAgentsStep.h"

#include "WelcomeCard.h"
#include "WelcomeGlassButton.h"
#include "WelcomeLaunchRows.h"
#include "WelcomeStepHeader.h"
#include "WelcomeStyle.h"
#include "WelcomeSymbol.h"
#include "WelcomeText.h"

#include <Velk/Shell/Palette.h>
#include <Velk/Windows/WelcomeTabModel.h>
#include <Velk/Windows/WindowSessionModel.h>
#include <VelkSupport/AfterFinished.h>

#include <QDesktopServices>
#include <QHBoxLayout>
#include <QProgressBar>
#include <QUrl>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace velk {

WelcomeAgentsStep::WelcomeAgentsStep(WindowSessionModel& window, WelcomeTabModel& model, QWidget* parent)
    : QWidget(parent)
    , m_window(window)
    , m_model(&model)
{
    m_layout = WelcomeStepHeader::stepColumn(
        *this, window,
        {.title = u"Open your first tab"_s,
         .subtitle = u"Pick a way to start — the agents Velk found on this computer, a plain terminal, or a browser tab. "
                     u"Launching one finishes the tour."_s,
         .symbol = u"terminal"_s,
         .showsAppIcon = false});
    connect(&model, &WelcomeTabModel::detectedAgentsChanged, this, &WelcomeAgentsStep::showBody);
    // If the model already holds a list, the cards stand here from the start and no scanning line
    // appears.
    showBody();
}

void WelcomeAgentsStep::scanForAgents()
{
    // The QPointer turns null when the model is deleted, and then there is nowhere to store a
    // result.
    if (!m_model)
        return;
    // The answer goes to the welcome model only while it exists: a scan that ends after the tab
    // closed finds nobody to tell.
    afterFinished(AgentCatalog::detectInstalled(AgentCatalog::entries()), m_model,
                  [model = m_model](const QList<DetectedAgent>& agents) { model->setDetectedAgents(agents); });
}

void WelcomeAgentsStep::showBody()
{
    // The body is replaced as a whole: deleting it takes its child widgets, layouts and
    // connections along and removes it from the page's column. No pointer to a widget inside it
    // may be kept across a call. On the first call m_body is null, which delete accepts.
    delete m_body;
    m_body = new QWidget(this);
    auto* body = new QVBoxLayout(m_body);
    body->setContentsMargins(0, 0, 0, 0);
    body->setSpacing(12);
    m_layout->addWidget(m_body);
    if (!m_model)
        return;
    const std::optional<QList<DetectedAgent>>& agents = m_model->detectedAgents();
    // No value means no result yet, while an empty list means a scan that found nothing. The two
    // must stay apart, since only the first shows the busy bar and ends here.
    if (!agents) {
        auto* scanning = new QHBoxLayout;
        scanning->setContentsMargins(0, 12, 0, 12);
        scanning->setSpacing(10);
        scanning->addStretch();
        auto* spinner = new QProgressBar(m_body);
        // Equal minimum and maximum of 0 turn the progress bar into a busy indicator without a
        // value.
        spinner->setRange(0, 0);
        spinner->setTextVisible(false);
        spinner->setFixedSize(40, 6);
        scanning->addWidget(spinner);
        scanning->addWidget(new WelcomeText(u"Scanning…"_s, WelcomeStyle::font(12), &WelcomeStyle::dimmedText, m_body));
        scanning->addStretch();
        body->addLayout(scanning);
        return;
    }

    // This branch does not return: the launch rows below are built for an empty list too and
    // follow the suggestions.
    if (agents->isEmpty()) {
        auto* none = new QVBoxLayout;
        none->setContentsMargins(0, 4, 0, 4);
        none->setSpacing(8);
        auto* text = new WelcomeText(u"No coding agents found yet — Velk works with any terminal program; agents just get "
                                     u"extra attention handling. A couple worth trying:"_s,
                                     WelcomeStyle::font(12), &WelcomeStyle::dimmedText, m_body);
        text->setWordWrap(true);
        none->addWidget(text);
        auto* links = new QHBoxLayout;
        links->setSpacing(10);
        for (const AgentCatalog::Entry& entry : welcomeSuggestions()) {
            auto* link = new WelcomeGlassButton(entry.displayName, false, false, m_body);
            link->setObjectName(entry.binary);
            // The address is copied into the lambda because entry is out of scope by the time of a
            // click.
            connect(link, &QAbstractButton::clicked, this, [address = entry.installURL] {
                const QUrl url(address, QUrl::StrictMode);
                // Strict parsing rejects a malformed address, and one without a scheme is dropped
                // as well; the click then does nothing.
                if (url.isValid() && !url.scheme().isEmpty())
                    QDesktopServices::openUrl(url);
            });
            links->addWidget(link);
        }
        links->addStretch();
        none->addLayout(links);
        body->addLayout(none);
    }

    const QList<WelcomeLaunchRow> rows = welcomeLaunchRows(*agents);
    auto primary = [](Appearance appearance) { return Palette::textPrimary().resolve(appearance); };
    // Each pair is a half-open range of row indexes: {0, 3} would put rows 0, 1 and 2 on one line.
    // The stretches at both ends centre a line that is not full.
    for (const auto& [first, end] : welcomeGridLines(rows.size())) {
        auto* line = new QHBoxLayout;
        line->setSpacing(12);
        line->addStretch();
        for (qsizetype index = first; index < end; ++index) {
            const WelcomeLaunchRow& row = rows[index];
            // The card calls this function at each paint, so the theme colour is looked up anew
            // every time instead of being fixed when the card is built.
            auto* card = new WelcomeCard(
                [this](Appearance appearance) { return WelcomeStyle::themeColor(m_window, appearance); }, true, 10, m_body);
            card->setObjectName(row.title);
            card->setAccessibleName(row.title);
            card->setFixedWidth(150);
            QVBoxLayout& content = card->content();
            content.setContentsMargins(0, 20, 0, 20);
            content.setSpacing(10);
            content.addWidget(row.badge.isEmpty() ? new WelcomeSymbol(row.symbol, 20, {26, 28}, primary, card)
                                                  : new WelcomeSymbol(row.badge, 26, {26, 28}, primary, card),
                              0, Qt::AlignHCenter);
            auto* caption = new WelcomeText(row.title, WelcomeStyle::font(13, QFont::DemiBold), primary, card);
            caption->setAlignment(Qt::AlignHCenter);
            content.addWidget(caption);
            // The row is captured by value, since rows is a local list that is gone when the card
            // is clicked.
            connect(card, &QAbstractButton::clicked, this, [this, row] { launchWelcomeRow(m_window, row); });
            line->addWidget(card);
        }
        line->addStretch();
        body->addLayout(line);
    }
}

} // namespace velk
