/*
 * Holds two flags, the expanded list and the copied feedback, and emits a signal for each change
 * so that widgets can follow. The copy button's text and symbol are both derived from the copied
 * flag and therefore change together.
 */
#include "PlanFeaturePresenter.h"

#include "PlanFeatureModel.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QTimer>

using namespace Qt::StringLiterals;

namespace velk {

PlanFeaturePresenter::PlanFeaturePresenter(QMap<QString, QStringList> patternsByRepo, QObject* parent)
    : QObject(parent)
    , m_patternsByRepo(std::move(patternsByRepo))
{
}

void PlanFeaturePresenter::setActivityExpanded(bool expanded)
{
    // Setting the same value again emits nothing, so listeners are not asked to update a list that
    // has not changed.
    if (m_activityExpanded == expanded)
        return;
    m_activityExpanded = expanded;
    Q_EMIT activityExpandedChanged(expanded);
}

QString PlanFeaturePresenter::copyButtonText() const
{
    return m_copiedSources ? u"Copied"_s : u"Copy paths"_s;
}

QString PlanFeaturePresenter::copyButtonSymbol() const
{
    return m_copiedSources ? u"checkmark"_s : u"doc.on.doc"_s;
}

// The timer is bound to this object, so a presenter destroyed before the time is up gets no late
// reset.
void PlanFeaturePresenter::copySources()
{
    QGuiApplication::clipboard()->setText(PlanFeatureModel::sourcesClipboardText(m_patternsByRepo), QClipboard::Clipboard);
    setCopiedSources(true);
    // Precise, so the feedback never ends before its time.
    QTimer::singleShot(copiedFeedback, Qt::PreciseTimer, this, [this] { setCopiedSources(false); });
}

void PlanFeaturePresenter::setCopiedSources(bool copied)
{
    if (m_copiedSources == copied)
        return;
    m_copiedSources = copied;
    Q_EMIT copiedSourcesChanged(copied);
}

} // namespace velk
