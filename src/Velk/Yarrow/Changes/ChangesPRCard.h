#pragma once

#include <Velk/Yarrow/Pins/HoverHighlightFrame.h>
#include <VelkYarrow/YarrowChangesRecords.h>

#include <QDateTime>
#include <QList>
#include <QPointer>

class QLabel;

namespace velk {

class BellButton;
class PinsStore;
class PullRequestTitleButton;
class WindowSessionModel;
struct YarrowProduct;

// One pull request on the Changes board: its title (which opens it), number, repository and draft
// state, feature tags, author and age, and its subscribe bell, shown while the pointer is over the
// card or the pull request is pinned. The title opens the pull request in the browser pane of a
// terminal of the window, which the window then shows, or in the default browser when the window
// has no terminal.
class ChangesPRCard : public HoverHighlightFrame {
    Q_OBJECT
public:
    // `product`: the one the pull request belongs to, loaded with its account. `window` may be absent
    // (a card shown outside a window opens in the default browser).
    ChangesPRCard(const YarrowProduct& product, const yarrow::YarrowPullRequest& pr,
                  const QList<yarrow::YarrowFeatureTag>& featureTags, bool showRepo, const QDateTime& now,
                  PinsStore& pins, WindowSessionModel* window, QWidget* parent = nullptr);

    const yarrow::YarrowPullRequest& pullRequest() const { return m_pr; }
    PullRequestTitleButton& titleButton() const { return *m_title; }
    BellButton& bell() const { return *m_bell; }
    void openPullRequest();
    // Measures the age from another time.
    void setNow(const QDateTime& now);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    yarrow::YarrowPullRequest m_pr;
    QPointer<WindowSessionModel> m_window;
    PullRequestTitleButton* m_title = nullptr;
    BellButton* m_bell = nullptr;
    QLabel* m_age = nullptr;
};

} // namespace velk
