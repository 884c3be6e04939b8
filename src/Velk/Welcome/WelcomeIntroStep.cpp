/*
 * Builds the welcome tab's opening page: a WelcomeStepHeader carrying the app icon, then a narrow
 * column of three feature rows. The constructor lays out the page once and calls featureRow for
 * each row; after that the page holds no changing state of its own. Symbol colours come from the
 * window through a function, and the window's themeTintChanged signal triggers their repaint. The
 * window is kept by reference, so it must outlive the page.
 */
#include "WelcomeIntroStep.h"

#include "WelcomeStepHeader.h"
#include "WelcomeStyle.h"
#include "WelcomeSymbol.h"
#include "WelcomeText.h"

#include <Velk/Shell/Palette.h>
#include <Velk/Windows/WindowSessionModel.h>

#include <QHBoxLayout>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace velk {

WelcomeIntroStep::WelcomeIntroStep(WindowSessionModel& window, QWidget* parent)
    : QWidget(parent)
    , m_window(window)
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(36);
    column->addWidget(new WelcomeStepHeader(
        window,
        {.title = u"Welcome to Velk"_s,
         .subtitle = u"The native Linux terminal built for Claude Code and Codex. All your agents, tasks, and apps — "
                     u"organized, and surfaced the moment they need you."_s,
         .symbol = std::nullopt,
         .showsAppIcon = true},
        this));

    auto* features = new QWidget(this);
    features->setMaximumWidth(420);
    auto* list = new QVBoxLayout(features);
    list->setContentsMargins(0, 0, 0, 0);
    list->setSpacing(22);
    // featureRow creates its row as a child of the page; adding it to this list moves it under
    // `features`, which is what holds the row to the 420 px limit.
    list->addWidget(featureRow(u"terminal"_s, u"Your agents in one place"_s,
                               u"Velk knows when an agent is waiting on you, what it's asking, and brings you straight to it."_s));
    list->addWidget(featureRow(u"arrow.up.to.line"_s, u"Sorted by what needs you"_s,
                               u"Sessions waiting on input rise to the top. The ones still working stay quiet."_s));
    list->addWidget(featureRow(u"bell"_s, u"Notifications when you're needed"_s,
                               u"Step away — a notification brings you back the moment something needs an answer."_s));
    // As wide as the page allows up to 420 px, centred under the header.
    features->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    // The heavy stretch lets `features` take nearly all the width until it reaches its maximum,
    // and only then do the side stretches grow. On a 600 px page it gets 420 px and each side 90
    // px.
    auto* centred = new QHBoxLayout;
    centred->addStretch(1);
    centred->addWidget(features, 1000);
    centred->addStretch(1);
    column->addLayout(centred);
}

QWidget* WelcomeIntroStep::featureRow(const QString& symbol, const QString& title, const QString& detail)
{
    auto* row = new QWidget(this);
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(14);
    auto* icon = new WelcomeSymbol(
        symbol, 17, {30, 21}, [this](Appearance appearance) { return WelcomeStyle::accent(m_window, appearance); }, row);
    // The colour function above is asked for a colour again rather than holding one, so a new tint
    // needs only a repaint. qOverload<> picks the update() without arguments.
    connect(&m_window, &WindowSessionModel::themeTintChanged, icon, qOverload<>(&QWidget::update));
    line->addWidget(icon, 0, Qt::AlignTop);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    texts->addWidget(new WelcomeText(title, WelcomeStyle::font(13, QFont::DemiBold),
                                     [](Appearance appearance) { return Palette::textPrimary().resolve(appearance); }, row));
    auto* details = new WelcomeText(detail, WelcomeStyle::font(13), &WelcomeStyle::dimmedText, row);
    // Without wrapping, the sentence's full length would become the row's minimum width and push
    // against the 420 px limit.
    details->setWordWrap(true);
    texts->addWidget(details);
    line->addLayout(texts, 1);
    return row;
}

} // namespace velk
