/*
 * Shows one terminal's request for attention as a painted card with child widgets, and lets the
 * user drag it sideways. Each change in the presenter runs showContent, which keeps, refills or
 * replaces the question card or light row. Answers go to the presenter, while dismissals and
 * swipes go out through the Actions callbacks. Press, move and release feed animateDragX, whose
 * animation calls setDragX; that draws the card displaced through a graphics effect while the
 * widget itself stays where its layout put it.
 */
#include "TriageCard.h"

#include "TriageCardPresenter.h"

#include <Velk/AnswerSurface/LightAttentionRow.h>
#include <Velk/AnswerSurface/QuestionCard.h>
#include <Velk/AnswerSurface/QuestionCardModel.h>
#include <Velk/Detection/LocalLLM.h>
#include <Velk/Shell/AccessibleRole.h>
#include <Velk/Shell/Palette.h>
#include <Velk/Shell/SymbolImage.h>

#include <QEasingCurve>
#include <QEvent>
#include <QFontMetricsF>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QTimer>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace velk {

namespace {

constexpr int padding = 28;
constexpr int rowSpacing = 18;
constexpr qreal cornerRadius = 14;
// The fly-out's ease-out curve.
const QEasingCurve easeOut = [] {
    QEasingCurve curve(QEasingCurve::BezierSpline);
    // A spline curve has no shape until a segment is added, and its last segment has to end at (1,
    // 1).
    curve.addCubicBezierSegment(QPointF(0, 0), QPointF(0.58, 1), QPointF(1, 1));
    return curve;
}();

QFont sizedFont(int pixelSize, QFont::Weight weight, bool monospaced = false)
{
    QFont font;
    if (monospaced) {
        // The hint lets Qt fall back to another fixed-pitch font where no family has the name
        // below.
        font.setStyleHint(QFont::Monospace);
        font.setFamily(u"monospace"_s);
    }
    font.setPixelSize(pixelSize);
    font.setWeight(weight);
    return font;
}

// The title over the folder, each on one line, cut with an ellipsis when the card is narrower.
class Header : public QWidget {
public:
    explicit Header(QWidget* parent)
        : QWidget(parent)
    {
        // With the width ignored, a long title cannot widen the card; paintEvent cuts the text to
        // the width it gets.
        setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
        setFixedHeight(sizeHint().height());
        accessibleRole::set(*this, QAccessible::Heading);
    }

    void setTexts(const QString& title, const QString& folder)
    {
        m_title = title;
        m_folder = folder;
        // Which terminal asks, for screen readers: the title as a heading, the folder as its description.
        setAccessibleName(title);
        setAccessibleDescription(folder);
        update();
    }

    // paintEvent places its two lines by the same heights and spacing, so the two methods must
    // change together.
    QSize sizeHint() const override
    {
        const int height = QFontMetrics(titleFont()).height() + spacing + QFontMetrics(folderFont()).height();
        return {0, height};
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        const Appearance appearance = appearanceOf(palette());
        const QFontMetrics titleMetrics(titleFont());
        const QFontMetrics folderMetrics(folderFont());
        painter.setFont(titleFont());
        painter.setPen(Palette::textPrimary().resolve(appearance));
        painter.drawText(QRect(0, 0, width(), titleMetrics.height()), Qt::AlignLeft | Qt::AlignVCenter,
                         titleMetrics.elidedText(m_title, Qt::ElideRight, width()));
        painter.setFont(folderFont());
        painter.setPen(Palette::textSecondary().resolve(appearance));
        // The cut falls in the middle, so the start and the end of a long path both stay readable.
        painter.drawText(QRect(0, titleMetrics.height() + spacing, width(), folderMetrics.height()),
                         Qt::AlignLeft | Qt::AlignVCenter, folderMetrics.elidedText(m_folder, Qt::ElideMiddle, width()));
    }

private:
    static constexpr int spacing = 4;
    static QFont titleFont() { return sizedFont(18, QFont::DemiBold); }
    static QFont folderFont() { return sizedFont(11, QFont::Normal, true); }

    QString m_title;
    QString m_folder;
};

// "agent-managed" with a lock, in a hairline capsule.
class AgentManagedBadge : public QWidget {
public:
    explicit AgentManagedBadge(QWidget* parent)
        : QWidget(parent)
    {
        setToolTip(u"This terminal signals questions explicitly via velk ask — heuristic detection is paused."_s);
        setFixedSize(sizeHint());
    }

    QSize sizeHint() const override
    {
        const QFontMetricsF metrics(textFont());
        const qreal width = horizontalPadding + iconSide + gap + metrics.horizontalAdvance(text()) + horizontalPadding;
        const qreal height = std::max<qreal>(metrics.height(), iconSide) + 2 * verticalPadding;
        // toSize rounds to the nearest pixel and may round down: a width of 90.4 becomes 90, and
        // the extra pixel keeps the end of the text from being cut.
        return QSizeF(width, height).toSize() + QSize(1, 0);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const Appearance appearance = appearanceOf(palette());
        // A one-pixel line is centred on its path, so the half-pixel inset puts it on whole pixels
        // inside the widget.
        const QRectF bounds = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        painter.setPen(QPen(Palette::separator().resolve(appearance), 1));
        painter.setBrush(Qt::NoBrush);
        painter.drawRoundedRect(bounds, bounds.height() / 2, bounds.height() / 2);
        const QColor colour = Palette::textSecondary().resolve(appearance);
        const QRectF icon(horizontalPadding, (height() - iconSide) / 2.0, iconSide, iconSide);
        painter.drawImage(icon, SymbolImage::render(u"lock.fill"_s, QSize(iconSide, iconSide), colour,
                                                    SymbolImage::targetPixelRatio(painter)));
        painter.setFont(textFont());
        painter.setPen(colour);
        painter.drawText(QRectF(icon.right() + gap, 0, width() - icon.right() - gap, height()),
                         Qt::AlignLeft | Qt::AlignVCenter, text());
    }

private:
    static constexpr int horizontalPadding = 6;
    static constexpr int verticalPadding = 2;
    static constexpr int iconSide = 9;
    static constexpr int gap = 4;
    static QString text() { return u"agent-managed"_s; }
    static QFont textFont()
    {
        QFont font = sizedFont(10, QFont::Medium, true);
        font.setLetterSpacing(QFont::AbsoluteSpacing, 0.5);
        return font;
    }
};

// Draws the card where its drag has taken it: moved sideways, turned about its bottom centre and
// faded. The card itself stays in place, so its clicks and keys go on as before.
class SwipeEffect : public QGraphicsEffect {
public:
    using QGraphicsEffect::QGraphicsEffect;

    void setDragX(double dragX)
    {
        m_dragX = dragX;
        // boundingRectFor depends on m_dragX, so Qt must learn of the new rectangle; otherwise
        // parts of the moved card could be clipped or left behind.
        updateBoundingRect();
        update();
    }

protected:
    QRectF boundingRectFor(const QRectF& rect) const override { return transformFor(rect).mapRect(rect); }

    void draw(QPainter* painter) override
    {
        QPoint offset;
        // NoPad takes the card's own pixels; the default would pad the image to the much larger
        // rectangle of the turned card.
        const QPixmap pixmap = sourcePixmap(Qt::LogicalCoordinates, &offset, QGraphicsEffect::NoPad);
        painter->save();
        painter->setRenderHint(QPainter::SmoothPixmapTransform);
        painter->setOpacity(TriageCardPresenter::opacity(m_dragX));
        // Combined with the painter's present transform rather than replacing it, which would lose
        // the card's position in its window.
        painter->setWorldTransform(transformFor(sourceBoundingRect(Qt::LogicalCoordinates)), true);
        painter->drawPixmap(offset, pixmap);
        painter->restore();
    }

private:
    QTransform transformFor(const QRectF& rect) const
    {
        const QPointF pivot(rect.center().x(), rect.bottom());
        QTransform transform;
        // Points pass through these steps in reverse: the pivot goes to the origin, the card
        // turns, then it moves back with the drag added. With m_dragX at 100 the bottom centre
        // lands exactly 100 to the right, whatever the angle.
        transform.translate(m_dragX + pivot.x(), pivot.y());
        transform.rotate(TriageCardPresenter::rotation(m_dragX));
        transform.translate(-pivot.x(), -pivot.y());
        return transform;
    }

    double m_dragX = 0;
};

} // namespace

TriageCard::TriageCard(TerminalSession& session, Actions actions, QWidget* parent)
    : QWidget(parent)
    , m_presenter(std::make_unique<TriageCardPresenter>(session))
    , m_actions(std::move(actions))
{
    setMaximumWidth(maxWidth);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    m_column = new QVBoxLayout(this);
    m_column->setContentsMargins(padding, padding, padding, padding);
    m_column->setSpacing(rowSpacing);
    m_header = new Header(this);
    m_column->addWidget(m_header);
    m_badge = new AgentManagedBadge(this);
    m_column->addWidget(m_badge, 0, Qt::AlignLeft);

    // The animation serves as a plain clock from 0 to 1, and m_progress shapes the motion. The
    // ends must be doubles, since integers would be interpolated as integers and jump.
    m_motion.setStartValue(0.0);
    m_motion.setEndValue(1.0);
    connect(&m_motion, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        // Halfway through a motion of 0.44 s this is 0.22, the elapsed time m_progress expects.
        const double seconds = value.toDouble() * m_motionSeconds;
        setDragX(m_motionFrom + (m_motionTo - m_motionFrom) * m_progress(seconds));
    });
    // A spring still has up to about a thousandth of its way left when its time runs out. This
    // lands it on the target exactly, and a target of 0 then removes the effect. stop() does not
    // emit finished, so an interrupted motion stays where it was.
    connect(&m_motion, &QVariantAnimation::finished, this, [this] { setDragX(m_motionTo); });
    connect(m_presenter.get(), &TriageCardPresenter::changed, this, &TriageCard::showContent);
    // The connection brings only later changes, so the starting state is shown here.
    showContent();
}

TriageCard::~TriageCard() = default;

QSize TriageCard::sizeHint() const
{
    return {maxWidth, QWidget::sizeHint().height()};
}

// Safe to call as often as the presenter reports a change: while the same signal is shown in the
// same form, the widget stays, and with it whatever the user has begun there.
void TriageCard::showContent()
{
    static_cast<Header*>(m_header)->setTexts(m_presenter->title(), m_presenter->folderText());
    m_badge->setVisible(m_presenter->showsAgentManagedBadge());
    const std::optional<AttentionSignal>& signal = m_presenter->signal();
    const TriageCardPresenter::Content content = m_presenter->content();
    const bool sameSignal = signal && signal->id == m_shownSignal;
    // The same signal may change form, say from light row to question card, and then needs a new
    // widget. For headerOnly this is false, so the code goes on to clear what was shown before.
    const bool hasWidget = content == TriageCardPresenter::Content::questionCard ? m_questionCard != nullptr
                           : content == TriageCardPresenter::Content::lightRow    ? m_lightRow != nullptr
                                                                                  : false;
    if (sameSignal && hasWidget) {
        // The same question, its choices come after it: the card offers them.
        if (m_questionModel && m_questionModel->signal() && m_questionModel->signal()->options != signal->options)
            m_questionModel->show(*signal, m_presenter->previewLines());
        return;
    }
    // A null id records that no signal is shown.
    m_shownSignal = signal ? signal->id : QUuid();
    // An existing question card is refilled for the next question; in the other cases the old
    // content goes first. So at most one of m_questionCard and m_lightRow is set at a time.
    if (content != TriageCardPresenter::Content::questionCard || !m_questionCard)
        clearContent();
    // The question card and light row cases dereference the signal, so the presenter must report
    // them only while it has one.
    switch (content) {
    case TriageCardPresenter::Content::headerOnly:
        break;
    case TriageCardPresenter::Content::questionCard:
        if (!m_questionCard) {
            // Passing a function leaves the choice of backend until the model calls it, instead of
            // fixing it when the card is built.
            auto* model = new QuestionCardModel([] { return LocalLLM::shared().effectiveBackend(); });
            // The id is read from the model when the answer comes, not captured, because the same
            // card and model go on to serve later questions.
            connect(model, &QuestionCardModel::answered, this, [this, model](const QString& answer) {
                if (model->signal())
                    m_presenter->answer(model->signal()->id, answer);
            });
            // A dismissal counts only while the presenter still waits on the question shown; one
            // that comes late does not reach onDismiss.
            connect(model, &QuestionCardModel::dismissed, this, [this, model] {
                if (model->signal() && m_presenter->stillWaitsOn(model->signal()->id))
                    m_actions.onDismiss();
            });
            model->show(*signal, m_presenter->previewLines());
            m_questionCard = new QuestionCard(*model, this);
            // The model goes with its card.
            model->setParent(m_questionCard);
            m_questionModel = model;
            m_column->addWidget(m_questionCard);
            // Requested only for a new card; refilling an existing one makes no new request.
            m_questionCard->focusReplyFieldSoon();
        } else {
            m_questionModel->show(*signal, m_presenter->previewLines());
        }
        break;
    case TriageCardPresenter::Content::lightRow: {
        m_lightRow = new LightAttentionRow(signal->description, this);
        m_column->addWidget(m_lightRow);
        // Captured by value, unlike in the question card, because a row serves one signal only: a
        // new signal gets a new row. A late click therefore still asks about the signal the row
        // was made for.
        const QUuid id = signal->id;
        connect(m_lightRow, &LightAttentionRow::dismissRequested, this, [this, id] {
            if (m_presenter->stillWaitsOn(id))
                m_actions.onDismiss();
        });
        break;
    }
    }
}

void TriageCard::clearContent()
{
    // An answer or a dismissal given on the question card or the light row is what clears the
    // signal, while the card's model or the row's button is still sending it: each goes once
    // that call has returned.
    for (QWidget* content : {static_cast<QWidget*>(m_questionCard), static_cast<QWidget*>(m_lightRow)}) {
        if (!content)
            continue;
        // The widget lives on until the event loop deletes it, so it leaves the layout and is
        // hidden now; otherwise it would share the column with its successor for a moment.
        m_column->removeWidget(content);
        content->hide();
        content->deleteLater();
    }
    // Cleared at once, so that showContent builds new content instead of refilling a card about to
    // be deleted. The model needs no deletion of its own, being the card's child.
    m_questionCard = nullptr;
    m_questionModel = nullptr;
    m_lightRow = nullptr;
}

void TriageCard::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const Appearance appearance = appearanceOf(palette());
    QPainterPath shape;
    // Fill and outline share one path, so the line follows the edge of the background around the
    // corners too.
    shape.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), cornerRadius, cornerRadius);
    painter.fillPath(shape, Palette::cardBackground().resolve(appearance));
    painter.strokePath(shape, QPen(Palette::separator().resolve(appearance), 1));
}

void TriageCard::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    // paintEvent resolves its colours afresh each time, so a repaint is all a new palette needs.
    if (event->type() == QEvent::PaletteChange)
        update();
}

void TriageCard::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        // The base class ignores the press, which lets it travel on to the parent.
        QWidget::mousePressEvent(event);
        return;
    }
    // Only the drawing of the card moves, so its own coordinates hold still for the whole drag.
    m_pressAt = event->position();
    // A press is only a possible drag; mouseMoveEvent decides, so a plain click never moves the
    // card.
    m_dragging = false;
}

void TriageCard::mouseMoveEvent(QMouseEvent* event)
{
    // Empty unless the left button went down on the card itself.
    if (!m_pressAt)
        return;
    const QPointF translation = event->position() - *m_pressAt;
    // Asked only until the drag is recognised: after that the card follows the pointer even back
    // to where it began.
    if (!m_dragging && !TriageCardPresenter::recognises(translation))
        return;
    m_dragging = true;
    const SpringCurve spring = TriageCardPresenter::followSpring;
    // Each move starts a new spring from the card's present place towards the pointer, so the card
    // trails slightly behind. The lambda copies the spring, since it is called long after this
    // method has returned.
    animateDragX(translation.x(), [spring](double seconds) { return spring.value(seconds); }, spring.settleSeconds());
}

void TriageCard::mouseReleaseEvent(QMouseEvent* event)
{
    // Letting go of another button leaves a drag in progress.
    if (!m_pressAt || event->button() != Qt::LeftButton)
        return;
    // Measured from the pointer, not from m_dragX, which may still lag behind on its spring. It
    // must be read before m_pressAt is reset.
    const double width = event->position().x() - m_pressAt->x();
    const bool dragged = m_dragging;
    m_pressAt.reset();
    m_dragging = false;
    if (!dragged)
        return;
    switch (TriageCardPresenter::release(width)) {
    case TriageCardPresenter::Release::open:
        commitSwipe(TriageCardPresenter::Release::open, m_actions.onOpen);
        break;
    case TriageCardPresenter::Release::skip:
        commitSwipe(TriageCardPresenter::Release::skip, m_actions.onSkip);
        break;
    case TriageCardPresenter::Release::springBack: {
        const SpringCurve spring = TriageCardPresenter::springBack;
        animateDragX(0, [spring](double seconds) { return spring.value(seconds); }, spring.settleSeconds());
        break;
    }
    }
}

// Flies the card out, to the right for open and to the left for skip, and runs the action when the
// flight time is over. The action is taken by value because it may outlive the card and its
// m_actions.
void TriageCard::commitSwipe(TriageCardPresenter::Release release, std::function<void()> action)
{
    const int direction = release == TriageCardPresenter::Release::open ? +1 : -1;
    // The animation counts in seconds as a double: a duration of 300 ms would give 0.3.
    const double seconds = std::chrono::duration<double>(TriageCardPresenter::flyOutDuration).count();
    animateDragX(direction * TriageCardPresenter::flyOutDistance,
                 [seconds](double elapsed) { return easeOut.valueForProgress(std::clamp(elapsed / seconds, 0.0, 1.0)); },
                 seconds);
    // The action runs even when the card has been replaced meanwhile.
    const QPointer<TriageCard> self(this);
    // The timer has no context object, which would cancel it along with the card; the guarded
    // pointer tells whether the card still exists.
    QTimer::singleShot(TriageCardPresenter::flyOutDuration, [self, release, action = std::move(action)] {
        if (self) {
            // Stopped first, so that no later tick can move the card out again once it is back in
            // place.
            self->m_motion.stop();
            self->setDragX(0);
        }
        // Calling an empty std::function would throw.
        if (action)
            action();
        // Tested again because the action may have deleted the card.
        if (self)
            Q_EMIT self->flewOut(release);
    });
}

// Each motion starts from the present m_dragX, so one that interrupts another continues without a
// jump.
void TriageCard::animateDragX(double target, std::function<double(double)> progress, double seconds)
{
    // start() does nothing on an animation that is already running, so the old motion has to end
    // first.
    m_motion.stop();
    m_motionFrom = m_dragX;
    m_motionTo = target;
    m_progress = std::move(progress);
    m_motionSeconds = seconds;
    // Cut to whole milliseconds, with at least one, so a tiny time does not become a zero
    // duration.
    m_motion.setDuration(std::max(1, int(seconds * 1000)));
    m_motion.start();
}

void TriageCard::setDragX(double dragX)
{
    // Also keeps a card at rest from going through the repaints below when it is set to 0 again.
    if (dragX == m_dragX)
        return;
    m_dragX = dragX;
    // Drawing through the effect costs an image of the card per frame: only while it is moved.
    if (m_dragX == 0) {
        // The card was last drawn where the drag had taken it, outside its own place: that area
        // is its host's to paint again.
        if (m_effect && parentWidget())
            parentWidget()->update(m_effect->boundingRect().toAlignedRect().translated(pos()).adjusted(-2, -2, 2, 2));
        // Qt deletes the effect here, so this has to follow the update above, which still reads
        // its rectangle. The next drag makes a new one.
        setGraphicsEffect(nullptr);
        // Its own place was last drawn through the effect, as good as transparent at the end of a
        // fly-out: removing the effect alone leaves it so until something else repaints it.
        update();
        return;
    }
    // Made at the first step away from 0 and kept for the rest of the motion; the card owns it.
    if (!m_effect) {
        m_effect = new SwipeEffect(this);
        setGraphicsEffect(m_effect);
    }
    static_cast<SwipeEffect*>(m_effect.data())->setDragX(m_dragX);
}

} // namespace velk
