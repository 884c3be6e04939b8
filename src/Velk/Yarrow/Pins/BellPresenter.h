#pragma once

#include <Velk/Yarrow/Connection/YarrowProduct.h>

#include <QMap>
#include <QObject>
#include <QString>

#include <optional>

namespace velk {

class PinsStore;

// What a subscribe bell shows and does, without widgets. The pinned state comes from the store, so every
// bell of one entity agrees; the small bell stays out of the way (invisible and not clickable) unless
// its entity is pinned or the row around it is under the pointer, the medium one always shows. A click
// toggles the subscription of the entity of the product the bell's view was loaded for, which the
// store refuses once another product or account is in force; the look follows from the store's change.
// GUI thread.
class BellPresenter : public QObject {
    Q_OBJECT
public:
    enum class Size { small, medium };

    struct Entity {
        QString type; // "change" for a pull request, "feature" for a feature
        QString id;
        QString label; // sent with a new pin
        std::optional<QMap<QString, QString>> meta;
    };

    BellPresenter(PinsStore& store, YarrowProduct product, Entity entity, Size size, QObject* parent = nullptr);

    const YarrowProduct& product() const { return m_product; }
    const Entity& entity() const { return m_entity; }
    Size size() const { return m_size; }
    bool pinned() const;
    bool visible(bool parentHovered) const;
    // The symbol's name in the icon map and its colour: the accent while pinned, else secondary text.
    QString symbolName() const;
    bool accentColoured() const { return pinned(); }
    QString toolTip() const;
    // What a screen reader says: what a press does, to what, and whether the entity is subscribed.
    QString accessibleName() const;
    QString accessibleDescription() const;
    // The medium bell, always shown, is reached with Tab; the small one stays out of the way.
    bool keyboardReachable() const { return m_size == Size::medium; }
    int symbolPointSize() const;
    // The square the bell takes and answers clicks in.
    int frameSize() const;

    void click();

Q_SIGNALS:
    // The pinned state may read differently.
    void changed();

private:
    PinsStore& m_store;
    YarrowProduct m_product;
    Entity m_entity;
    Size m_size;
};

} // namespace velk
