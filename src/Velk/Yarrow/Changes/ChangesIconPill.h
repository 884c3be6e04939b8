#pragma once

#include <QAbstractButton>
#include <QString>

#include <optional>

class QColor;

namespace velk {

// A small glass pill holding one symbol: the board's refresh button and the face of its "Actions"
// menu, and the window's Changes pill. The symbol is drawn at 11 px in the primary text colour, or
// in the widget's text colour when it has none of its own; while "selected" the glass takes a tint.
class ChangesIconPill : public QAbstractButton {
    Q_OBJECT
public:
    ChangesIconPill(QString symbolName, const QString& help, QWidget* parent = nullptr);

    const QString& symbolName() const { return m_symbolName; }
    void setSymbolName(const QString& name);
    void setTint(const std::optional<QColor>& tint);
    const std::optional<QColor>& tint() const { return m_tint; }
    // The pill's width; 26 by default, a square.
    void setPillWidth(int width);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    bool hitButton(const QPoint& pos) const override;

private:
    QString m_symbolName;
    std::optional<QColor> m_tint;
    int m_width = 26;
};

} // namespace velk
