#pragma once

#include <QPointer>
#include <QUuid>
#include <QWidget>

#include <memory>

class QScrollArea;
class QSpacerItem;
class QStackedLayout;

namespace velk {

class EmptyTriageView;
class InboxZeroView;
class LLMPreference;
class LocalLLM;
class PositionLabel;
class TriageBannerPresenter;
class TriageCard;
class TriageFooter;
class TriagePresenter;
class WindowSessionModel;

// A window's triage screen: the waiting terminals one card at a time with their position and the
// footer, the orbs when none waits, the empty view without terminals, and at most one note about
// the language model over the top. Left and right arrows move between cards and Escape dismisses
// the shown one, wherever the keyboard is on the screen unless a field uses the key itself.
// A thin binding of TriagePresenter and TriageBannerPresenter.
class TriageView : public QWidget {
    Q_OBJECT

public:
    TriageView(WindowSessionModel& windowModel, LLMPreference& preference, LocalLLM& front, QWidget* parent = nullptr);
    ~TriageView() override;

    TriagePresenter& presenter() const { return *m_presenter; }
    TriageBannerPresenter& bannerPresenter() const { return *m_bannerPresenter; }
    // The shown card, or null.
    TriageCard* card() const { return m_card; }
    PositionLabel& positionLabel() const { return *m_position; }
    TriageFooter& footer() const { return *m_footer; }
    InboxZeroView& inboxZeroView() const { return *m_inboxZero; }
    EmptyTriageView& emptyView() const { return *m_empty; }
    // The note over the screen, or null.
    QWidget* banner() const { return m_banner; }
    // Where the keyboard goes on this screen: the card's reply field, else the cards' area, the
    // inbox-zero view or the empty view, never a button that a typed Space would press.
    QWidget* keyboardHome() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void showState();
    void showCard();
    void showBanner();
    void placeBanner();
    void takeKeyboardSoon();
    void placeColumn();

    WindowSessionModel& m_windowModel;
    LLMPreference& m_preference;
    LocalLLM& m_front;
    std::unique_ptr<TriagePresenter> m_presenter;
    std::unique_ptr<TriageBannerPresenter> m_bannerPresenter;
    QStackedLayout* m_stack = nullptr;
    EmptyTriageView* m_empty = nullptr;
    InboxZeroView* m_inboxZero = nullptr;
    QScrollArea* m_scroll = nullptr;
    QWidget* m_cardSlot = nullptr;
    PositionLabel* m_position = nullptr;
    TriageCard* m_card = nullptr;
    QUuid m_cardSession;
    TriageFooter* m_footer = nullptr;
    QPointer<QWidget> m_banner;
    int m_shownBanner = -1;
    QSpacerItem* m_columnTop = nullptr;
};

} // namespace velk
