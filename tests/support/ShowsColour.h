#pragma once

#include <QColor>
#include <QImage>

#include <cstdlib>

namespace velk::test {

// Whether the picture has a pixel near the colour, as a focus ring drawn in it leaves.
inline bool shows(const QImage& picture, const QColor& colour)
{
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x) {
            const QColor pixel = picture.pixelColor(x, y);
            if (std::abs(pixel.red() - colour.red()) + std::abs(pixel.green() - colour.green())
                    + std::abs(pixel.blue() - colour.blue()) < 60)
                return true;
        }
    return false;
}

} // namespace velk::test
