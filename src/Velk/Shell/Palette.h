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

    static const DynamicColor& controlBackground();
    static const DynamicColor& separator();
    static const DynamicColor& textPrimary();
};

} // namespace velk
