#pragma once

#include <Velk/Shell/AccessibleChoice.h>

#include <QAbstractButton>
#include <QString>

#include <optional>

namespace velk {

// A control of the Changes filters bar drawn as a capsule: an optional leading symbol, a text and an
// optional trailing symbol, on an optional fill, with an optional border drawn inside its edge.
class FilterCapsuleButton : public QAbstractButton, public AccessibleChoice {
    Q_OBJECT
public:
    struct Look {
        std::optional<QString> leadingSymbol;
        std::optional<QString> trailingSymbol;
        int textPixels = 12;
        bool semibold = false;
        bool secondaryText = false;
        int horizontalPadding = 10;
        int height = 26;
        qreal borderWidth = 1;
        bool filled = false;
        // One of a row of options, chosen while filled.
        bool option = false;
    };

    FilterCapsuleButton(const QString& text, Look look, QWidget* parent = nullptr);

    void setLook(Look look);
    const Look& look() const { return m_look; }
    Kind choiceKind() const override { return m_look.option ? Kind::option : Kind::none; }
    bool isChosen() const override { return m_look.filled; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Look m_look;
};

} // namespace velk
