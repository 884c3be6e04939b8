#include "ChangesViewSettingsDraft.h"

#include "ChangesModel.h"

#include <QPointer>

#include <algorithm>

namespace velk {

using yarrow::ChangesColumnKey;
using yarrow::ChangesColumns;

namespace {

qsizetype position(ChangesColumnKey key)
{
    return std::find(yarrow::allChangesColumnKeys.begin(), yarrow::allChangesColumnKeys.end(), key)
        - yarrow::allChangesColumnKeys.begin();
}

} // namespace

ChangesViewSettingsDraft::ChangesViewSettingsDraft(ChangesModel& model, QObject* parent)
    : QObject(parent)
    , m_model(model)
{
}

void ChangesViewSettingsDraft::shown()
{
    if (m_initialised)
        return;
    loadDrafts();
    m_initialised = true;
}

void ChangesViewSettingsDraft::loadDrafts()
{
    m_columns = m_model.visibleColumns();
    if (const auto& settings = m_model.viewSettings()) {
        m_newHours = int(ChangesColumns::clampNewHours(settings->effective.newHours));
        m_staleDays = int(ChangesColumns::clampStaleDays(settings->effective.staleDays));
    } else {
        m_newHours = int(ChangesColumns::defaultNewHours);
        m_staleDays = int(ChangesColumns::defaultStaleDays);
    }
    Q_EMIT changed();
}

void ChangesViewSettingsDraft::setColumn(ChangesColumnKey key, bool on)
{
    if (on) {
        if (m_columns.contains(key))
            return;
        const auto later = std::find_if(m_columns.begin(), m_columns.end(),
                                        [key](ChangesColumnKey other) { return position(other) > position(key); });
        m_columns.insert(later - m_columns.begin(), key);
    } else {
        if (m_columns.removeAll(key) == 0)
            return;
    }
    Q_EMIT changed();
}

void ChangesViewSettingsDraft::setNewHours(int hours)
{
    hours = std::clamp(hours, minimumNewHours, maximumNewHours);
    if (m_newHours == hours)
        return;
    m_newHours = hours;
    Q_EMIT changed();
}

void ChangesViewSettingsDraft::setStaleDays(int days)
{
    days = std::clamp(days, minimumStaleDays, maximumStaleDays);
    if (m_staleDays == days)
        return;
    m_staleDays = days;
    Q_EMIT changed();
}

QCoro::Task<void> ChangesViewSettingsDraft::save(std::function<void()> dismiss)
{
    const QList<ChangesColumnKey> columns = m_columns;
    auto saving = m_model.saveViewSettings(columns, m_newHours, m_staleDays);
    co_await saving;
    if (dismiss)
        dismiss();
}

QCoro::Task<void> ChangesViewSettingsDraft::reset()
{
    const QPointer<ChangesViewSettingsDraft> self(this);
    auto resetting = m_model.resetViewSettings();
    co_await resetting;
    if (self)
        loadDrafts();
}

} // namespace velk
