#pragma once

#include <QWidget>

#include <functional>

class QLabel;

namespace velk {

class BrowserAddressField;
class BrowserDownloadsButton;
class BrowserTabPresenter;
class GlassButton;

// The row floating over the bottom of a browser surface: Back, Forward and Reload (Stop, with a
// spinner beside it, while the page loads) on one glass capsule, the address field centred in the free space, the downloads button while there are
// downloads, then the new-tab button of a tab, or a pane's private-store badge and close button. It
// has no background of its own, and only its controls take clicks: the rest of its row belongs to
// the page below (fixed footers, cookie banners). Each control stands on a backing of the window's
// chrome colour, so that it reads over a page of any colour.
class BrowserTabToolbar : public QWidget {
    Q_OBJECT

public:
    BrowserTabToolbar(BrowserTabPresenter& presenter, std::function<void()> onClose, std::function<void()> onNewTab,
                      QWidget* parent = nullptr);

    void showState();

    GlassButton& backButton() const { return *m_back; }
    GlassButton& forwardButton() const { return *m_forward; }
    // Stop while the page loads.
    GlassButton& reloadButton() const { return *m_reload; }
    // The spinner shown while the page loads.
    QWidget& loadingMark() const { return *m_loading; }
    BrowserAddressField& addressField() const { return *m_address; }
    QLabel& freshBadge() const { return *m_fresh; }
    GlassButton& closeButton() const { return *m_close; }
    GlassButton& newTabButton() const { return *m_newTab; }
    BrowserDownloadsButton& downloadsButton() const { return *m_downloads; }

protected:
    bool event(QEvent* event) override;
    void changeEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void styleBadge();
    // Gives the address field the width its text asks for, within the room the other controls leave,
    // and takes clicks where the controls then are.
    void fitAddressField();
    QList<QWidget*> shownControls() const;
    void maskToControls();

    BrowserTabPresenter& m_presenter;
    GlassButton* m_back = nullptr;
    GlassButton* m_forward = nullptr;
    GlassButton* m_reload = nullptr;
    QWidget* m_loading = nullptr;
    QWidget* m_trailingSpacer = nullptr;
    BrowserAddressField* m_address = nullptr;
    BrowserDownloadsButton* m_downloads = nullptr;
    QLabel* m_fresh = nullptr;
    GlassButton* m_close = nullptr;
    GlassButton* m_newTab = nullptr;
};

} // namespace velk
