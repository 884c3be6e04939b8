#pragma once

#include <QWidget>

class QLabel;

namespace velk {

// The red strip along the bottom of the diagram pane that says why the diagram file could not be
// read: a warning sign and up to three lines of the reason.
class DiagramErrorStrip : public QWidget {
    Q_OBJECT

public:
    explicit DiagramErrorStrip(QWidget* parent = nullptr);

    void setText(const QString& text);
    QString text() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void applyColours();

    QWidget* m_icon = nullptr;
    QLabel* m_label = nullptr;
};

} // namespace velk
