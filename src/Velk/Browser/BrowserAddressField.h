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
    // Takes the presenter's text and focus, and for the toolbar the width its text asks for.
    void showState();
    // The toolbar field's width when the toolbar has the room.
    int preferredWidth() const { return m_preferredWidth; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void applyTextColour();
    // The start prompt's caret stands where its text will start: while the field is empty, just
    // before the centred placeholder rather than through its middle.
    void placeStartPromptText();
    // How much wider than its base margin the start prompt's left margin is for that placing; the
    // size hints leave it out, as it follows the width.
    int placementMargin() const;

    Kind m_kind;
    BrowserTabPresenter& m_presenter;
    std::optional<sync::TabTint> m_themeTint;
    int m_preferredWidth = 0;
};

} // namespace velk
