/*
 * Checks the texts, width and picture of PullRequestBadge, and which addresses it lets through to
 * the browser. The requests are made by hand with request(), and the pictures come from
 * velk::test::renderBadge. In the browser tests a BrowserStandIn takes over the handlers of
 * QDesktopServices while it lives, so it has to exist before an address is opened; whatever is
 * opened then lands in its list and not on the desktop.
 */
#include "BadgeRendering.h"

#include <Velk/Sessions/PullRequestBadge.h>

#include <QAction>
#include <QDesktopServices>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using velk::Appearance;
using velk::PullRequestBadge;
using velk::PullRequestInfo;
using Host = PullRequestInfo::Host;

namespace {

// Stands in for the desktop's browser: QDesktopServices hands it the http and https addresses.
class BrowserStandIn : public QObject {
    Q_OBJECT

public:
    BrowserStandIn()
    {
        // The handler is called by its name, so open has to stay a slot that takes a QUrl.
        QDesktopServices::setUrlHandler(u"https"_s, this, "open");
        QDesktopServices::setUrlHandler(u"http"_s, this, "open");
        // No file address should get here. With a handler in place, one that slips through is
        // recorded and fails the test instead of opening on the desktop.
        QDesktopServices::setUrlHandler(u"file"_s, this, "open");
    }
    ~BrowserStandIn() override
    {
        // The handlers belong to the whole process, so they have to go together with the object
        // that receives the calls.
        for (const QString& scheme : {u"https"_s, u"http"_s, u"file"_s})
            QDesktopServices::unsetUrlHandler(scheme);
    }

    QList<QUrl> opened;

public Q_SLOTS:
    void open(const QUrl& url) { opened.append(url); }
};

PullRequestInfo request(int number, const QString& url, std::optional<QString> title, Host host)
{
    return {number, QUrl(url), std::move(title), host};
}

} // namespace

TEST(PullRequestBadge, TooltipAndAccessibleName)
{
    PullRequestBadge gitlab(request(7, u"https://gitlab.example/a/-/merge_requests/7"_s, std::nullopt, Host::gitlab));
    EXPECT_EQ(gitlab.toolTip(), u"PR #7"_s);
    EXPECT_EQ(gitlab.accessibleName(), u"Pull request #7"_s);

    PullRequestBadge github(request(1234, u"https://github.com/a/b/pull/1234"_s, u"Add search"_s, Host::github));
    EXPECT_EQ(github.toolTip(), u"PR #1234 — Add search"_s);
    EXPECT_EQ(github.accessibleName(), u"Pull request #1234"_s);

    // The title holds placeholders of QString::arg. Filling the number and the title in one after
    // the other could replace them, so they must come out unchanged.
    PullRequestBadge percent(request(5, u"https://github.com/a/b/pull/5"_s, u"Use %1 and %2"_s, Host::github));
    EXPECT_EQ(percent.toolTip(), u"PR #5 — Use %1 and %2"_s);
}

TEST(PullRequestBadge, DigitsTakeEqualWidths)
{
    // In many fonts a 1 is narrower than an 8, so the widths agree only if each digit takes the
    // same room. The two-digit badge shows that the width still follows the number of digits.
    PullRequestBadge ones(request(1111, u"https://github.com/a/b/pull/1111"_s, std::nullopt, Host::github));
    PullRequestBadge eights(request(8888, u"https://github.com/a/b/pull/8888"_s, std::nullopt, Host::github));
    PullRequestBadge shorter(request(88, u"https://github.com/a/b/pull/88"_s, std::nullopt, Host::github));
    EXPECT_EQ(ones.width(), eights.width());
    EXPECT_LT(shorter.width(), eights.width());
}

TEST(PullRequestBadge, ShowsTheHostsIconAndNumber)
{
    // The badge carries no state: an open, a draft (still open to gh) and a merged merge request
    // (shown when glab lists no open one) look alike apart from host and number.
    struct Case {
        const char* name;
        PullRequestInfo pr;
    };
    const Case cases[] = {
        {"open-github", request(42, u"https://github.com/a/b/pull/42"_s, u"Fix login"_s, Host::github)},
        {"draft-github", request(108, u"https://github.com/a/b/pull/108"_s, u"WIP: search"_s, Host::github)},
        {"merged-gitlab", request(7, u"https://gitlab.example/a/-/merge_requests/7"_s, std::nullopt, Host::gitlab)},
    };
    // Each dark picture overwrites the one before for its host, so the comparison at the end is
    // between the draft on GitHub and the request on GitLab.
    QImage githubIcon;
    QImage gitlabIcon;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PullRequestBadge badge(c.pr);
        for (Appearance appearance : {Appearance::dark, Appearance::light}) {
            const QImage image = velk::test::renderBadge(badge, appearance, QString::fromUtf8(c.name));
            // The corner stands for the background. The middle has to differ from it, so a picture
            // with nothing drawn fails in either appearance.
            const QColor background = image.pixelColor(0, 0);
            const QColor middle = image.pixelColor(image.width() / 2, image.height() / 2);
            EXPECT_NE(middle, background);
            if (appearance == Appearance::dark) {
                // A strip 64 pixels wide from x = 40, at full height. The whole pictures would
                // differ by their numbers alone, even if both hosts had the same icon.
                const QImage icon = image.copy(5 * 8, 0, 8 * 8, image.height());
                (c.pr.host == Host::github ? githubIcon : gitlabIcon) = icon;
            }
        }
    }
    EXPECT_NE(githubIcon, gitlabIcon);
}

TEST(PullRequestBadge, MenuEntryOpensTheRequestInTheBrowser)
{
    BrowserStandIn browser;
    QObject owner;
    // Without a request there is no entry at all, so a caller has to check for null before adding
    // it to a menu.
    EXPECT_EQ(PullRequestBadge::openInBrowserMenuItem(std::nullopt, &owner), nullptr);

    const auto pr = request(42, u"https://github.com/a/b/pull/42"_s, u"Fix login"_s, Host::github);
    QAction* action = PullRequestBadge::openInBrowserMenuItem(pr, &owner);
    ASSERT_TRUE(action);
    EXPECT_EQ(action->text(), u"Open PR #42 in Browser"_s);
    // As a child of the owner the action is deleted with it, which is why the test never deletes
    // it.
    EXPECT_EQ(action->parent(), &owner);
    // Checked before trigger(), which does nothing on a disabled action.
    EXPECT_TRUE(action->isEnabled());
    action->trigger();
    EXPECT_EQ(browser.opened, (QList<QUrl>{pr.url}));
}

TEST(PullRequestBadge, OnlyWebAddressesLeaveVelk)
{
    BrowserStandIn browser;
    QObject owner;
    for (const QString& url : {u"file:///etc/passwd"_s, u"javascript:alert(1)"_s, u"ssh://github.com/a/b"_s}) {
        SCOPED_TRACE(url.toStdString());
        QAction* action = PullRequestBadge::openInBrowserMenuItem(request(1, url, std::nullopt, Host::github), &owner);
        ASSERT_TRUE(action);
        EXPECT_FALSE(action->isEnabled());
        EXPECT_FALSE(PullRequestBadge::openInBrowser(QUrl(url)));
    }
    EXPECT_TRUE(browser.opened.isEmpty());
    // The counterpart: plain http is enough, and the host need not be a public one.
    EXPECT_TRUE(PullRequestBadge::openInBrowser(QUrl(u"http://gitlab.internal/a/-/merge_requests/3"_s)));
    EXPECT_EQ(browser.opened.size(), 1);
}

#include "PullRequestBadgeTest.moc"
