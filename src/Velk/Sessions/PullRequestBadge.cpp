/*
 * Draws a pull or merge request as a small capsule and offers to open its page. The constructor
 * fixes the widget's size from sizeHint(), and paintEvent() lays out the row with the same
 * constants, font and digit width, so a change to one must be matched in the other. The menu entry
 * and openInBrowser() are static and need no badge; both accept only http and https.
 */
#include "PullRequestBadge.h"

#include "Log.h"

#include <Velk/Shell/Palette.h>
#include <Velk/Shell/SymbolImage.h>

#include <QAction>
#include <QDesktopServices>
#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;

namespace velk {

namespace {

constexpr int iconSide = 8;
constexpr int numberPixelSize = 10;
constexpr qreal spacing = 2;
constexpr qreal horizontalPadding = 5;
constexpr qreal verticalPadding = 1;
constexpr qreal contentOpacity = 0.75;
constexpr qreal fillOpacity = 0.6;
constexpr qreal borderOpacity = 0.5;
constexpr qreal borderWidth = 0.5;

QString symbolName(PullRequestInfo::Host host)
{
    switch (host) {
    case PullRequestInfo::Host::github:
        return u"arrow.triangle.branch"_s;
    case PullRequestInfo::Host::gitlab:
        return u"arrow.triangle.pull"_s;
    }
    // Reached only by a value outside the enum; the symbol name is then empty.
    return {};
}

qreal widestDigit(const QFontMetricsF& metrics)
{
    qreal widest = 0;
    for (char16_t digit = u'0'; digit <= u'9'; ++digit)
        widest = std::max(widest, metrics.horizontalAdvance(QChar(digit)));
    return widest;
}

} // namespace

PullRequestBadge::PullRequestBadge(PullRequestInfo pr, QWidget* parent)
    : QWidget(parent)
    , m_pr(std::move(pr))
{
    // The two-string arg() fills both places in one pass, so a title that itself holds "%1" stays
    // as it is.
    setToolTip(m_pr.title ? tr("PR #%1 — %2").arg(QString::number(m_pr.number), *m_pr.title) : tr("PR #%1").arg(m_pr.number));
    setAccessibleName(tr("Pull request #%1").arg(m_pr.number));
    setFixedSize(sizeHint());
}

QFont PullRequestBadge::numberFont() const
{
    QFont font = this->font();
    font.setPixelSize(numberPixelSize);
    font.setWeight(QFont::DemiBold);
    return font;
}

QString PullRequestBadge::numberText() const
{
    return u"#"_s + QString::number(m_pr.number);
}

// "#42" takes the width of "#" plus two widest digits, so all two-digit numbers give equally wide
// badges.
qreal PullRequestBadge::numberWidth() const
{
    const QFontMetricsF metrics(numberFont());
    const qreal digit = widestDigit(metrics);
    qreal width = 0;
    for (QChar c : numberText())
        width += c.isDigit() ? digit : metrics.horizontalAdvance(c);
    return width;
}

// A number 20 wide gives 5 * 2 + 8 + 2 + 20 = 40. Fractions are rounded up so that the text is not
// cut off.
QSize PullRequestBadge::sizeHint() const
{
    const QFontMetricsF metrics(numberFont());
    const qreal width = horizontalPadding * 2 + iconSide + spacing + numberWidth();
    const qreal height = verticalPadding * 2 + std::max<qreal>(iconSide, metrics.height());
    return QSize(int(std::ceil(width)), int(std::ceil(height)));
}

void PullRequestBadge::paintEvent(QPaintEvent*)
{
    const Appearance appearance = appearanceOf(palette());
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);

    // A pen is centred on its outline, so moving in by half its width keeps the whole stroke
    // inside the widget.
    const qreal inset = borderWidth / 2;
    const QRectF capsule = QRectF(rect()).adjusted(inset, inset, -inset, -inset);
    const qreal radius = capsule.height() / 2;
    painter.setPen(QPen(withOpacity(Palette::separator().resolve(appearance), borderOpacity), borderWidth));
    painter.setBrush(withOpacity(Palette::controlBackground().resolve(appearance), fillOpacity));
    painter.drawRoundedRect(capsule, radius, radius);

    // Icon and number do not overlap, so fading each on its own matches fading the row as a whole.
    painter.setOpacity(contentOpacity);
    const QColor foreground = Palette::textPrimary().resolve(appearance);
    const qreal middle = height() / 2.0;
    const QImage icon = SymbolImage::render(symbolName(m_pr.host), QSize(iconSide, iconSide), foreground,
                                            SymbolImage::targetPixelRatio(painter));
    painter.drawImage(QPointF(horizontalPadding, middle - iconSide / 2.0), icon);

    const QFont font = numberFont();
    const QFontMetricsF metrics(font);
    const qreal digit = widestDigit(metrics);
    // Centres the line of text on the middle: with middle 7, ascent 10 and descent 2 the baseline
    // is 11, and the text spans 1 to 13.
    const qreal baseline = middle + (metrics.ascent() - metrics.descent()) / 2;
    painter.setFont(font);
    painter.setPen(foreground);
    qreal x = horizontalPadding + iconSide + spacing;
    for (QChar c : numberText()) {
        const qreal advance = metrics.horizontalAdvance(c);
        const qreal cell = c.isDigit() ? digit : advance;
        // A narrow digit is centred in its cell: advance 4 in a cell of 6 moves it right by 1.
        painter.drawText(QPointF(x + (cell - advance) / 2, baseline), QString(c));
        x += cell;
    }
}

QAction* PullRequestBadge::openInBrowserMenuItem(const std::optional<PullRequestInfo>& pr, QObject* parent)
{
    if (!pr)
        return nullptr;
    auto* action = new QAction(tr("Open PR #%1 in Browser").arg(pr->number), parent);
    const QUrl url = pr->url;
    // An address with another scheme leaves the entry visible but disabled.
    action->setEnabled(url.scheme() == u"http" || url.scheme() == u"https");
    // The lambda holds its own copy of the address, and the connection ends with the action.
    QObject::connect(action, &QAction::triggered, action, [url] { openInBrowser(url); });
    return action;
}

bool PullRequestBadge::openInBrowser(const QUrl& url)
{
    // Checked here as well, since callers can come without the menu entry. QUrl keeps schemes in
    // lower case, so an exact comparison is enough.
    if (url.scheme() != u"http" && url.scheme() != u"https") {
        qCWarning(lcSessions).noquote() << "not opening a pull-request address that is not http or https:"
                                        << url.scheme();
        return false;
    }
    return QDesktopServices::openUrl(url);
}

} // namespace velk
