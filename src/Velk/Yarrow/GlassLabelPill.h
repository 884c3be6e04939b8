#pragma once

#include <QAbstractButton>
#include <QFont>
#include <QString>

#include <optional>

namespace velk {

// A text on the untinted glass pill, 26 px high, with an optional symbol before
// it (11 px, in the text's colour) or after it (9 px, secondary colour): the
// Plan screen's tab buttons, the features workspace's back button and the
// product switcher's face. Only the capsule takes clicks.
class GlassLabelPill : public QAbstractButton {
    Q_OBJECT
public:
    struct Look {
        int horizontalPadding = 12;
        QFont::Weight weight = QFont::Medium;
        qreal opacity = 1.0;
        std::optional<QString> leadingSymbol;
        std::optional<QString> trailingSymbol;
        int symbolSpacing = 4;
    };

    GlassLabelPill(const QString& text, Look look, QWidget* parent = nullptr);

    const Look& look() const { return m_look; }
    void setLook(Look look);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    bool hitButton(const QPoint& pos) const override;

private:
    QFont labelFont() const;
    int symbolWidth(const std::optional<QString>& symbol, int side) const;

    Look m_look;
};

} // namespace velk
