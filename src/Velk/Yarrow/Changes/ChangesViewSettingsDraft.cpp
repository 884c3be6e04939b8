/*
 * Holds an editable copy of the board's view settings, tied to the product that was loaded when
 * shown was first called. Setters change only the copy and emit changed when a value really
 * differs; save and reset pass it to the model for that product. A change of the Yarrow context
 * abandons the draft for good, after which neither writes anything.
 */
#include "ChangesViewSettingsDraft.h"

#include <Velk/Yarrow/Connection/YarrowPreference.h>

#include <QPointer>

#include <algorithm>

namespace velk {

using namespace Qt::StringLiterals;
using yarrow::ChangesColumnKey;
using yarrow::ChangesColumns;

namespace {

// The key's index in the fixed order of all columns; a key not found there gives the array's size
// and so sorts last.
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
    connect(&m_model.preference().context(), &YarrowContext::changed, this, [this](YarrowContext::Change change) {
        // Ignored until shown has captured a product, and after the first abandonment, so the
        // toast is set once at most.
        if (m_product && !m_abandoned)
            abandon(change == YarrowContext::Change::account ? accountChangedText() : productChangedText());
    });
}

QString ChangesViewSettingsDraft::productChangedText()
{
    return u"View settings closed: another product was chosen."_s;
}

QString ChangesViewSettingsDraft::accountChangedText()
{
    return u"View settings closed: the Yarrow account changed."_s;
}

void ChangesViewSettingsDraft::shown()
{
    // Later calls return here, so edits in progress are not overwritten. Without a loaded product
    // the draft still counts as initialised, but save then only dismisses and reset does nothing.
    if (m_initialised)
        return;
    m_product = m_model.loadedProduct();
    loadDrafts();
    m_initialised = true;
}

void ChangesViewSettingsDraft::abandon(const QString& reason)
{
    // Set before the signals, so their receivers already see the draft as abandoned.
    m_abandoned = true;
    m_model.setToast(reason);
    Q_EMIT abandonedChanged();
    Q_EMIT changed();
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
        // Inserts before the first shown column that comes later in the fixed order. With columns
        // 0 and 3 shown, adding 2 finds 3 at index 1 and gives 0, 2, 3; if none comes later, the
        // key goes at the end.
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
    // Clamped before the comparison, so a value beyond the limit emits nothing when the draft is
    // already at that limit.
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
    if (m_product && !m_abandoned) {
        // A copy in the coroutine frame, untouched by edits made while the save is pending. After
        // the await only the dismiss parameter is used, so the draft itself may be gone by then.
        const QList<ChangesColumnKey> columns = m_columns;
        auto saving = m_model.saveViewSettings(*m_product, columns, m_newHours, m_staleDays);
        co_await saving;
    }
    if (dismiss)
        dismiss();
}

QCoro::Task<void> ChangesViewSettingsDraft::reset()
{
    if (!m_product || m_abandoned)
        co_return;
    const QPointer<ChangesViewSettingsDraft> self(this);
    auto resetting = m_model.resetViewSettings(*m_product);
    co_await resetting;
    // The draft may have been destroyed or abandoned during the await; self is tested first,
    // before any member is read.
    if (self && !m_abandoned)
        loadDrafts();
}

} // namespace velk
