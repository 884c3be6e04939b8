#pragma once

#include "UpdatesModel.h"

#include <Velk/Yarrow/Connection/YarrowProduct.h>

#include <QTimer>
#include <QWidget>

#include <functional>

class QHBoxLayout;
class QLabel;
class QPushButton;
class QStackedLayout;
class QToolButton;

namespace velk {

class BellButton;
class DigestCardView;
class EmptyKeyView;
class PaletteLabel;
class PinsStore;

// The Updates screen: a header with the status line, the app's standup bell and the refresh button,
// over the key placeholder, a spinner, the failure with "Retry", the digest card or the note that
// there is no digest yet. It refreshes when it comes on screen (skipped while a fresh digest shows),
// whenever another app is chosen and when other credentials come into force; the "Updated …" line is
// recomputed once a minute while shown.
class UpdatesView : public QWidget {
    Q_OBJECT
public:
    UpdatesView(YarrowPreference& preference, PinsStore& pins, std::function<void()> openSettings,
        UpdatesModel::Clock clock = {}, QWidget* parent = nullptr);
    ~UpdatesView() override;

    UpdatesModel& model() { return m_model; }
    const QLabel& statusLabel() const { return *m_status; }
    QToolButton& refreshButton() const { return *m_refresh; }
    BellButton* standupBell() const { return m_bell; }
    QWidget* currentContent() const;
    EmptyKeyView& placeholder() const { return *m_placeholder; }
    const PaletteLabel& errorLabel() const { return *m_errorMessage; }
    QPushButton& retryButton() const { return *m_retry; }
    DigestCardView* card() const { return m_card; }
    const PaletteLabel& noDigestLabel() const { return *m_noDigest; }

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void refresh();
    void refreshStatus();
    void refreshBell();
    void paintRefreshSymbol();

    YarrowPreference& m_preference;
    PinsStore& m_pins;
    UpdatesModel m_model;
    QLabel* m_status = nullptr;
    QHBoxLayout* m_header = nullptr;
    BellButton* m_bell = nullptr;
    // The product, with its account, that the standup bell belongs to.
    std::optional<YarrowProduct> m_bellProduct;
    QToolButton* m_refresh = nullptr;
    QStackedLayout* m_content = nullptr;
    EmptyKeyView* m_placeholder = nullptr;
    QWidget* m_loading = nullptr;
    QWidget* m_error = nullptr;
    PaletteLabel* m_errorMessage = nullptr;
    QPushButton* m_retry = nullptr;
    QWidget* m_cardSlot = nullptr;
    DigestCardView* m_card = nullptr;
    PaletteLabel* m_noDigest = nullptr;
    // Wakes the "Updated …" line on the minute counted from the last fetch.
    QTimer m_minute;
};

} // namespace velk
