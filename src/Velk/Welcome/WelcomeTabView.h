#pragma once

#include <Velk/Windows/WelcomeStep.h>

#include <QList>
#include <QPointer>
#include <QWidget>

#include <array>
#include <optional>

class QPropertyAnimation;
class QScrollArea;
class QTimer;

namespace velk {

class WelcomeGlassButton;
class WelcomePageDots;
class WelcomeTabModel;
class WindowSessionModel;

// The welcome tab: its pages (seven, or six without a signup address) side by side in a pager that moves one page at a time, with the
// page dots, Continue (Done on the last page) and Back below. The model's step is the truth; the
// pager follows it, and a drag or wheel gesture that comes to rest on another page sets it. Pages
// are built as they come into view, so the agents page scans only once the user reaches it.
class WelcomeTabView : public QWidget {
    Q_OBJECT

public:
    WelcomeTabView(WindowSessionModel& window, WelcomeTabModel& model, QWidget* parent = nullptr);
    ~WelcomeTabView() override;

    // The page the pager rests on; none before it has been laid out.
    std::optional<WelcomeStep> visibleStep() const { return m_visibleStep; }
    // The step's page, when it has been built.
    QWidget* page(WelcomeStep step) const { return m_pages[size_t(rawValue(step))]; }

    void goForward();
    void goBack();
    void jump(WelcomeStep step);
    void finish();
    // Puts the keyboard on the button that moves the tour on, unless it is in the tour already.
    void takeKeyboard();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    int pageWidth() const;
    void layOutPages();
    void buildVisiblePages();
    QWidget* buildPage(WelcomeStep step);
    void followModel();
    void scrollTo(WelcomeStep step, bool animated);
    // The shown page at a place in the pager; none outside it.
    std::optional<WelcomeStep> stepAt(int index) const;
    // Where a drag or wheel gesture comes to rest: at most one page from where it started.
    void endGesture();
    void settle();
    // Shows the page of `step` alone, the pager resting on it.
    void rest(WelcomeStep step);
    void showAllPages();
    void showControls();
    // Scrolls the window's column so that the control the keyboard is on shows, once the layout
    // has settled: a short window would leave Continue below its edge.
    void showFocusedControlSoon();

    WindowSessionModel& m_window;
    QPointer<WelcomeTabModel> m_model;
    QList<WelcomeStep> m_steps;
    std::optional<WelcomeStep> m_visibleStep;
    QScrollArea* m_outer = nullptr;
    QScrollArea* m_pager;
    QWidget* m_strip;
    std::array<QWidget*, allWelcomeSteps.size()> m_slots{};
    std::array<QWidget*, allWelcomeSteps.size()> m_pages{};
    WelcomePageDots* m_dots;
    WelcomeGlassButton* m_primary;
    class BackButton* m_back;
    QPropertyAnimation* m_slide;
    // A wheel gesture has no end on X11: it counts as ended once the wheel has been still a moment.
    QTimer* m_wheelEnd;
    std::optional<int> m_dragStartX;
    int m_dragStartValue = 0;
    int m_laidOutWidth = 0;
};

} // namespace velk
