#include "../Sessions/SessionFixture.h"

#include <Velk/Sidebar/SidebarRowPresenter.h>

#include <QDir>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace velk;
using Action = SidebarMenuEntry::Action;

namespace {

QStringList titles(const QList<SidebarMenuEntry>& entries)
{
    QStringList list;
    for (const SidebarMenuEntry& entry : entries)
        list.append(entry.action == Action::separator ? u"—"_s : entry.title);
    return list;
}

} // namespace

TEST(SidebarRowPresenter, ContextMenuFollowsThePinAndThePullRequest)
{
    PullRequestInfo pr;
    pr.number = 42;
    pr.url = QUrl(u"https://github.com/a/b/pull/42"_s);
    const struct {
        SessionPin pin;
        bool isBackground;
        std::optional<PullRequestInfo> pullRequest;
        QStringList titles;
        SessionPin target;
    } cases[] = {
        {SessionPin::auto_, false, std::nullopt,
         {u"Move to New Window"_s, u"Open Browser in Tab"_s, u"—"_s, u"New Terminal Here"_s, u"New Claude Here"_s, u"New Codex Here"_s, u"—"_s,
          u"Pin to Background"_s}, SessionPin::background},
        {SessionPin::auto_, true, pr,
         {u"Move to New Window"_s, u"Open Browser in Tab"_s, u"—"_s, u"Open PR #42 in Browser"_s, u"—"_s,
          u"New Terminal Here"_s, u"New Claude Here"_s, u"New Codex Here"_s, u"—"_s,
          u"Pin out of Background"_s},
         SessionPin::foreground},
        {SessionPin::background, true, std::nullopt,
         {u"Move to New Window"_s, u"Open Browser in Tab"_s, u"—"_s, u"New Terminal Here"_s, u"New Claude Here"_s, u"New Codex Here"_s, u"—"_s,
          u"Unpin from Background"_s}, SessionPin::auto_},
        {SessionPin::foreground, false, pr,
         {u"Move to New Window"_s, u"Open Browser in Tab"_s, u"—"_s, u"Open PR #42 in Browser"_s, u"—"_s,
          u"New Terminal Here"_s, u"New Claude Here"_s, u"New Codex Here"_s, u"—"_s,
          u"Unpin (auto-detect)"_s},
         SessionPin::auto_},
        {SessionPin::idle, false, std::nullopt,
         {u"Move to New Window"_s, u"Open Browser in Tab"_s, u"—"_s, u"New Terminal Here"_s, u"New Claude Here"_s, u"New Codex Here"_s, u"—"_s,
          u"Unpin (auto-detect)"_s}, SessionPin::auto_},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(toString(c.pin).toStdString() + (c.isBackground ? " in background" : ""));
        const QList<SidebarMenuEntry> entries = SidebarRowPresenter::contextMenu(c.pin, c.isBackground, c.pullRequest);
        EXPECT_EQ(titles(entries), c.titles);
        EXPECT_EQ(entries.last().pinTarget, c.target);
    }
}

TEST(SidebarRowPresenter, TitleTooltipAndIconFollowTheSession)
{
    test::SessionFixture fixture;
    const QString repo = fixture.home.filePath(u"shop"_s);
    ASSERT_TRUE(QDir().mkpath(repo + u"/.git"_s));
    auto session = fixture.makeSession(fixture.home.path());
    session->setTitle(u"zsh"_s);

    session->setCustomTitle(u""_s);
    EXPECT_EQ(SidebarRowPresenter::rowTitle(*session), u"zsh"_s);
    EXPECT_EQ(SidebarRowPresenter::helpText(*session), u"zsh"_s);
    EXPECT_EQ(SidebarRowPresenter::leadingSymbol(*session), std::nullopt);
    EXPECT_FALSE(SidebarRowPresenter::hasSecondLine(*session));

    session->setPin(SessionPin::background);
    EXPECT_EQ(SidebarRowPresenter::leadingSymbol(*session), u"pin.fill"_s);

    session->setDetectedRole(detect::DetectedServerRole{detect::DetectedServerRole::HttpServer{u"Vite"_s, 5173}});
    session->setWorkingDirectory(repo);
    EXPECT_EQ(SidebarRowPresenter::rowTitle(*session), u"Vite"_s);
    EXPECT_EQ(SidebarRowPresenter::helpText(*session), u"Vite · :5173 · shop"_s);
    EXPECT_EQ(SidebarRowPresenter::leadingSymbol(*session), u"server.rack"_s);
    EXPECT_TRUE(SidebarRowPresenter::hasSecondLine(*session));

    session->setDetectedRole(detect::DetectedServerRole{detect::DetectedServerRole::HttpServer{u"Vite"_s, {}}});
    EXPECT_EQ(SidebarRowPresenter::helpText(*session), u"Vite · shop"_s);

    session->setIconSymbolName(u"globe"_s);
    session->setCustomTitle(u"shop front"_s);
    EXPECT_EQ(SidebarRowPresenter::leadingSymbol(*session), u"globe"_s);
    EXPECT_EQ(SidebarRowPresenter::rowTitle(*session), u"shop front"_s);
}

