/*
 * Answers how a bell looks and what it says by asking the store each time, with no pinned state of
 * its own to go stale. A click asks the store to toggle the entity. The store's pinsChanged is
 * passed on as changed, and the view then reads the answers again.
 */
#include "BellPresenter.h"

#include "PinsStore.h"

using namespace Qt::StringLiterals;

namespace velk {

BellPresenter::BellPresenter(PinsStore& store, YarrowProduct product, Entity entity, Size size, QObject* parent)
    : QObject(parent)
    , m_store(store)
    , m_product(std::move(product))
    , m_entity(std::move(entity))
    , m_size(size)
{
    // This fires for a change to any pin, so the answers for this entity may well be the same as
    // before.
    connect(&m_store, &PinsStore::pinsChanged, this, &BellPresenter::changed);
}

bool BellPresenter::pinned() const
{
    // A bell left over from a product or account no longer chosen shows none of the new one's pins.
    return m_store.holdsPinsOf(m_product) && m_store.isPinned(m_entity.type, m_entity.id);
}

bool BellPresenter::visible(bool parentHovered) const
{
    return m_size == Size::medium || parentHovered || pinned();
}

QString BellPresenter::symbolName() const
{
    return pinned() ? u"bell.fill"_s : u"bell"_s;
}

QString BellPresenter::toolTip() const
{
    return pinned() ? u"Unsubscribe"_s : u"Subscribe"_s;
}

QString BellPresenter::accessibleName() const
{
    if (m_entity.label.isEmpty())
        return toolTip();
    return pinned() ? u"Unsubscribe from "_s + m_entity.label : u"Subscribe to "_s + m_entity.label;
}

QString BellPresenter::accessibleDescription() const
{
    return pinned() ? u"Subscribed"_s : u"Not subscribed"_s;
}

int BellPresenter::symbolPointSize() const
{
    return m_size == Size::small ? 13 : 15;
}

int BellPresenter::frameSize() const
{
    return m_size == Size::small ? 22 : 26;
}

void BellPresenter::click()
{
    // When the store accepts the click it emits pinsChanged before this returns, so the bell turns
    // without waiting for the service.
    m_store.toggleSubscription(m_product, m_entity.type, m_entity.id, m_entity.label, u"Pin"_s, m_entity.meta);
}

} // namespace velk
