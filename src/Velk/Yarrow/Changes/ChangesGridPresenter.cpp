/*
 * Hands the board's visible columns to the grid and says when they should be read again. Model
 * signals and a timer both end in changed(), after which the listener calls columns(). All buckets
 * are computed against the stored m_bucketNow, so the columns stay consistent between two ticks.
 */
#include "ChangesGridPresenter.h"

namespace velk {

using yarrow::ChangesColumnKey;

ChangesGridPresenter::ChangesGridPresenter(ChangesModel& model, std::chrono::milliseconds interval, QObject* parent)
    : QObject(parent)
    , m_model(model)
    , m_bucketNow(model.now())
{
    m_clock.setInterval(interval);
    connect(&m_clock, &QTimer::timeout, this, &ChangesGridPresenter::tick);
    // The cards carry the product they belong to: another product or account, even with the same
    // pull requests, makes them anew.
    for (auto signal :
         {&ChangesModel::envelopeChanged, &ChangesModel::loadedProductChanged, &ChangesModel::filtersChanged})
        connect(&m_model, signal, this, &ChangesGridPresenter::changed);
    // New settings can show or hide a column that depends on age, so the clock is settled first
    // and listeners then read columns with a current time.
    connect(&m_model, &ChangesModel::viewSettingsChanged, this, [this] {
        updateClock();
        Q_EMIT changed();
    });
}

QList<ChangesGridPresenter::Column> ChangesGridPresenter::columns() const
{
    auto buckets = m_model.buckets(m_bucketNow);
    const bool showRepo = !m_model.activeRepo().has_value();
    QList<Column> list;
    // Each list is moved out of the local buckets, which relies on a column key appearing once
    // among the visible ones.
    for (ChangesColumnKey key : m_model.visibleColumns())
        list.append({yarrow::ChangesColumns::meta().at(key), std::move(buckets[key]), showRepo});
    return list;
}

void ChangesGridPresenter::setActive(bool active)
{
    if (m_active == active)
        return;
    m_active = active;
    updateClock();
}

bool ChangesGridPresenter::clockWanted() const
{
    if (!m_active)
        return false;
    const QList<ChangesColumnKey> columns = m_model.visibleColumns();
    return columns.contains(ChangesColumnKey::new_) || columns.contains(ChangesColumnKey::stale);
}

void ChangesGridPresenter::updateClock()
{
    const bool wanted = clockWanted();
    // A running clock is left alone, as start() would begin its interval afresh and put off the
    // next tick.
    if (wanted == m_clock.isActive())
        return;
    if (!wanted) {
        m_clock.stop();
        return;
    }
    // A clock that starts again reads the time at once.
    m_clock.start();
    tick();
}

void ChangesGridPresenter::tick()
{
    const QDateTime now = m_model.now();
    if (now == m_bucketNow)
        return;
    m_bucketNow = now;
    Q_EMIT changed();
}

} // namespace velk
