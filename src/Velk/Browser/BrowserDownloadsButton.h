#pragma once

#include <Velk/AnswerSurface/GlassButton.h>

#include <QPointer>

namespace velk {

class BrowserDownloadsList;
class DownloadManager;

// The toolbar's downloads button, there only while the process has downloads: an arrow in a
// glass circle, in the attention colour while any download runs. A click opens the downloads
// popover beside it, or closes it when open.
class BrowserDownloadsButton : public GlassButton {
    Q_OBJECT

public:
    static constexpr auto help = QLatin1StringView("Downloads");

    explicit BrowserDownloadsButton(DownloadManager& manager, QWidget* parent = nullptr);

    bool showPopover() const { return m_popover != nullptr; }
    void setShowPopover(bool show);
    // The popover's list while it is open.
    BrowserDownloadsList* list() const;

private:
    void showState();

    DownloadManager& m_manager;
    QPointer<QWidget> m_popover;
};

} // namespace velk
