/*
 * Holds the label's arithmetic, with no state and no painting: a caller asks opacity whether to
 * draw, passes the description through shownText, then has the result laid out as glyphs. Cutting
 * and placing both count user-perceived characters, so an accented letter or a joined emoji stays
 * whole.
 */
#include "ActivityLabel.h"

#include <QTextBoundaryFinder>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace velk {

namespace {

QStringList graphemes(const QString& text)
{
    QStringList clusters;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qsizetype start = 0;
    while (finder.toNextBoundary() != -1) {
        clusters.append(text.mid(start, finder.position() - start));
        start = finder.position();
    }
    return clusters;
}

} // namespace

std::optional<double> ActivityLabel::opacity(double e)
{
    if (e <= 0 || e >= 6.5)
        return std::nullopt;
    if (e < 0.5)
        return 2 * e;
    if (e < 6)
        return 1.0;
    // At 6.25 s this gives 0.5, mirroring the 0.5 reached at 0.25 s.
    return 2 * (6.5 - e);
}

QString ActivityLabel::shownText(const QString& description)
{
    return graphemes(description).mid(0, maxCharacters).join(QString()).toUpper();
}

QList<ActivityLabel::Glyph> ActivityLabel::layOut(const QString& text, double radius, double anglePerChar,
                                                  double maxArcSpan)
{
    const QStringList clusters = graphemes(text);
    const auto n = int(clusters.size());
    // Three characters at 7 degrees span 14 and start at -97; 22 would need 147, so they are
    // squeezed into 130 with steps of about 6.19.
    const double span = std::min(maxArcSpan, anglePerChar * std::max(n - 1, 0));
    const double step = n >= 2 ? span / (n - 1) : 0.0;
    const double start = -span / 2 - 90;
    QList<Glyph> glyphs;
    for (int i = 0; i < n; ++i) {
        const double angle = start + i * step;
        const double radians = angle * std::numbers::pi / 180;
        glyphs.append({clusters.at(i), angle, QPointF(std::cos(radians) * radius, std::sin(radians) * radius)});
    }
    return glyphs;
}

} // namespace velk
