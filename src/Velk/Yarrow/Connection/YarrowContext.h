#pragma once

#include "YarrowProduct.h"

#include <VelkYarrow/YarrowAppRecords.h>
#include <VelkYarrow/YarrowClient.h>

#include <QObject>

#include <optional>

namespace velk {

class YarrowPreference;

// The product and account every Yarrow screen, store and action works for: the chosen app under the
// credentials in force, and one generation that any change of either raises. Whatever a screen asks,
// shows or writes carries the generation it was made under: an answer to a request of an older
// generation changes nothing, a write of an older generation is not sent, and on each raise every
// screen drops what it shows of the older one at once (a spinner until the new product's answer).
// The preference owns the one instance and raises it: on a change of credentials (a login, a logout,
// a pasted token, a refusal), of the chosen product, or of the chosen product's record in the app
// list. GUI thread.
class YarrowContext : public QObject {
    Q_OBJECT
public:
    enum class Change { product, account };

    // A client for the product of one generation, with its app.
    struct Target {
        yarrow::YarrowClient client;
        yarrow::YarrowApp app;
        quint64 generation = 0;

        YarrowProduct product() const { return {app, client.apiKey(), generation}; }
    };

    explicit YarrowContext(YarrowPreference& preference);

    quint64 generation() const { return m_generation; }
    // The chosen product under the credentials in force, for a request made now; none without
    // credentials or a chosen app among the apps. Reading the credentials notices a login or logout
    // made meanwhile, which raises the generation first.
    std::optional<Target> target();
    // The same, only while `generation` is still the current one: a view writes only for the product
    // it shows, never for one chosen since nor under another account.
    std::optional<Target> targetFor(quint64 generation);
    // Whether an answer to a request made under `generation` may still be shown or kept. The
    // credentials are read again first, so a login changed meanwhile counts even before it was seen.
    bool isCurrent(quint64 generation);

    // The preference's part: what the screens showed belongs to another product or account now.
    void raise(Change change);

Q_SIGNALS:
    // The generation was raised: whatever shows or holds the older one's data drops it now. An
    // account change also drops what belonged to the user rather than to the product.
    void changed(velk::YarrowContext::Change change);

private:
    YarrowPreference& m_preference;
    quint64 m_generation = 1;
};

} // namespace velk
