#pragma once

#include "TabCustomizePopoverModel.h"

#include <QWidget>

class QAbstractButton;
class QLabel;
class QLineEdit;

namespace velk {

class BrowserSession;
class SFSymbolPicker;
class TerminalSession;

// The popup in which the user names a tab, colours it and picks its icon (for a browser tab, a
// symbol shown instead of its favicon). The name is committed on Return and when the popup closes,
// however it closes; colour and icon apply at once. Deletes itself once closed, and closes when
// its tab ends.
class TabCustomizePopover : public QWidget {
    Q_OBJECT

public:
    static constexpr int popoverWidth = 320;

    explicit TabCustomizePopover(TerminalSession& session, QWidget* parent = nullptr);
    explicit TabCustomizePopover(BrowserSession& session, QWidget* parent = nullptr);

    // Shows the popup along an edge of `anchor`, with the name field focused: under it (left edges
    // aligned) for the bottom edge, to its right (top edges aligned) for the right edge.
    void showNextTo(const QWidget& anchor, Qt::Edge edge = Qt::BottomEdge);

    QLineEdit& nameField() const { return *m_name; }
    QAbstractButton& clearButton() const { return *m_clear; }
    QList<QAbstractButton*> swatchButtons() const { return m_swatches; }
    SFSymbolPicker& symbolPicker() const { return *m_picker; }
    QAbstractButton& resetButton() const { return *m_reset; }
    QLabel& warning() const { return *m_warning; }

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    TabCustomizePopover(const TabCustomizePopoverModel& model, QObject& session, QWidget* parent);
    QWidget* nameSection();
    QWidget* colourSection();
    QWidget* iconSection();
    QWidget* resetSection();
    void showDraft();
    // Shows the tab's colour and icon again after they changed, here or elsewhere.
    void showCustomization();

    TabCustomizePopoverModel m_model;
    QLineEdit* m_name = nullptr;
    QAbstractButton* m_clear = nullptr;
    QList<QAbstractButton*> m_swatches;
    SFSymbolPicker* m_picker = nullptr;
    QAbstractButton* m_reset = nullptr;
    QLabel* m_warning = nullptr;
};

} // namespace velk
