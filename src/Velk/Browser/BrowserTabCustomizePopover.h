#pragma once

#include "BrowserTabCustomizePopoverModel.h"

#include <QWidget>

class QAbstractButton;
class QLineEdit;

namespace velk {

class SFSymbolPicker;

// The popup in which the user names a browser tab, colours it and picks a symbol to show instead
// of its favicon. The name is committed on Return and when the popup closes, however it closes;
// colour and icon apply at once. Deletes itself once closed.
class BrowserTabCustomizePopover : public QWidget {
    Q_OBJECT

public:
    static constexpr int popoverWidth = 320;

    explicit BrowserTabCustomizePopover(BrowserSession& session, QWidget* parent = nullptr);

    // Shows the popup along an edge of `anchor`, with the name field focused: under it (left edges
    // aligned) for the bottom edge, to its right (top edges aligned) for the right edge.
    void showNextTo(const QWidget& anchor, Qt::Edge edge = Qt::BottomEdge);

    QLineEdit& nameField() const { return *m_name; }
    QAbstractButton& clearButton() const { return *m_clear; }
    QList<QAbstractButton*> swatchButtons() const { return m_swatches; }
    SFSymbolPicker& symbolPicker() const { return *m_picker; }
    QAbstractButton& resetButton() const { return *m_reset; }

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QWidget* nameSection();
    QWidget* colourSection();
    QWidget* iconSection();
    void showDraft();
    void refreshSwatches();

    BrowserTabCustomizePopoverModel m_model;
    QLineEdit* m_name = nullptr;
    QAbstractButton* m_clear = nullptr;
    QList<QAbstractButton*> m_swatches;
    SFSymbolPicker* m_picker = nullptr;
    QAbstractButton* m_reset = nullptr;
};

} // namespace velk
