#pragma once

#include <Velk/Shell/Appearance.h>

#include <QColor>
#include <QString>

namespace velk {

// A colour given as two hex texts, one for each appearance, resolved whenever it is drawn so a
// view follows a change of appearance without being rebuilt.
class DynamicColor {
public:
    DynamicColor(QString dark, QString light);

    QColor resolve(Appearance appearance) const;
    const QString& dark() const { return m_dark; }
    const QString& light() const { return m_light; }

private:
    QString m_dark;
    QString m_light;
};

// The colour with its alpha scaled by `opacity` (0 to 1), as views draw fills and borders.
QColor withOpacity(QColor colour, qreal opacity);

// The application's named colours. Each exists once for the life of the process, created on first
// use from any thread.
class Palette {
public:
    Palette() = delete;

    // Background of content areas.
    static const DynamicColor& canvas();
    // Card surfaces.
    static const DynamicColor& cardBackground();
    // Fill of tab capsules, sidebar rows, chips and small controls.
    static const DynamicColor& controlBackground();
    // Hairlines, strokes and dividers.
    static const DynamicColor& separator();
    // Stronger borders of the sidebar and the side panes.
    static const DynamicColor& separatorStrong();
    // Window chrome: root view, sidebar, top bar, pane headers.
    static const DynamicColor& chromeBackground();
    // Second chrome shade, paired with chromeBackground.
    static const DynamicColor& chromeBackgroundAlt();
    // Pills, links, selection and badges.
    static const DynamicColor& accent();
    // Needs-you highlights and warnings.
    static const DynamicColor& attention();
    // Success states.
    static const DynamicColor& positive();
    // Failures.
    static const DynamicColor& negative();
    // Primary text; default colour of highlighted code.
    static const DynamicColor& textPrimary();
    // Secondary text and icons; code comments.
    static const DynamicColor& textSecondary();
    // Tab tint slate.
    static const DynamicColor& tintSlate();
    // Tab tint aqua.
    static const DynamicColor& tintAqua();
    // Tab tint mint.
    static const DynamicColor& tintMint();
    // Tab tint citrus.
    static const DynamicColor& tintCitrus();
    // Tab tint amber.
    static const DynamicColor& tintAmber();
    // Tab tint coral.
    static const DynamicColor& tintCoral();
    // Tab tint rose.
    static const DynamicColor& tintRose();
    // Tab tint lilac.
    static const DynamicColor& tintLilac();
    // Code highlighting: keywords.
    static const DynamicColor& syntaxKeyword();
    // Code highlighting: strings.
    static const DynamicColor& syntaxString();
    // Code highlighting: numbers and constants.
    static const DynamicColor& syntaxNumber();
    // Code highlighting: functions.
    static const DynamicColor& syntaxFunction();
    // Code highlighting: types.
    static const DynamicColor& syntaxType();
};

} // namespace velk
