#pragma once

#include <VelkDocuments/StyledText.h>

#include <QWidget>

#include <optional>

namespace velk {

// A plain shape of a document view: a rounded fill, a rounded border drawn inside its edge, or
// both, in palette colours that follow light and dark. Holds whatever is laid out in it.
class PaintedBox : public QWidget {
    Q_OBJECT

public:
    struct Look {
        std::optional<documents::Fill> fill;
        std::optional<documents::ColorRole> border;
        qreal cornerRadius = 0;
    };

    explicit PaintedBox(Look look, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Look m_look;
};

} // namespace velk
