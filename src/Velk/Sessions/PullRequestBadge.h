#pragma once

#include <Velk/Sessions/PullRequestInfo.h>

#include <QWidget>

#include <optional>

class QAction;

namespace velk {

// The capsule beside a terminal's title that shows its pull or merge request: the host's icon and
// "#" with the number, the title in the tooltip. Paints with the palette of the appearance it sits in.
class PullRequestBadge : public QWidget {
    Q_OBJECT

public:
    explicit PullRequestBadge(PullRequestInfo pr, QWidget* parent = nullptr);

    const PullRequestInfo& pr() const { return m_pr; }
    QSize sizeHint() const override;

    // The context-menu entry "Open PR #N in Browser", owned by `parent`; none without a request.
    static QAction* openInBrowserMenuItem(const std::optional<PullRequestInfo>& pr, QObject* parent);
    // Hands the page to the desktop's default browser; only http and https addresses leave Velk.
    static bool openInBrowser(const QUrl& url);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QFont numberFont() const;
    QString numberText() const;
    // Width of the text when every digit takes the width of the widest one.
    qreal numberWidth() const;

    PullRequestInfo m_pr;
};

} // namespace velk
