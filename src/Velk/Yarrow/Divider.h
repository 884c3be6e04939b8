#pragma once

#include <QWidget>

namespace velk {

// A horizontal hairline in the separator colour, at an opacity.
class Divider : public QWidget {
    Q_OBJECT
public:
    explicit Divider(qreal opacity = 1.0, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    qreal m_opacity = 1.0;
};

} // namespace velk
