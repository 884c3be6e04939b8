#pragma once

#include "BrowserTabPresenter.h"

#include <QLineEdit>

namespace velk {

// One of a browser surface's two address fields, on a glass capsule filled in the address colours:
// the large centred field of the start prompt or the toolbar's monospaced one. Both edit the
// presenter's shared text and focus.
class BrowserAddressField : public QLineEdit {
    Q_OBJECT

public:
    enum class Kind { StartPrompt, Toolbar };

    BrowserAddressField(Kind kind, BrowserTabPresenter& presenter, QWidget* parent = nullptr);

    void setThemeTint(std::optional<sync::TabTint> tint);
    std::optional<sync::TabTint> themeTint() const { return m_themeTint; }
    // Takes the presenter's text and focus, and for the toolbar its width.
    void showState();

protected:
    void paintEvent(QPaintEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void applyTextColour();

    Kind m_kind;
    BrowserTabPresenter& m_presenter;
    std::optional<sync::TabTint> m_themeTint;
};

} // namespace velk
