#pragma once

#include <Velk/Shell/Palette.h>

#include <QObject>

class QWidget;

namespace velk {

// Keeps a label-like widget's text in one of the palette's colours as the look changes: the colour is
// set again each time the widget's palette changes (the application moving between light and dark),
// so a screen built in one look stays readable in the other. Owned by the widget; GUI thread.
class FollowedTextColour : public QObject {
    Q_OBJECT
public:
    // Sets `widget`'s text colour, reusing the follower it already has.
    static void apply(QWidget& widget, const DynamicColor& colour);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    FollowedTextColour(QWidget& widget, const DynamicColor& colour);
    void setColour();

    QWidget& m_widget;
    DynamicColor m_colour;
};

} // namespace velk
