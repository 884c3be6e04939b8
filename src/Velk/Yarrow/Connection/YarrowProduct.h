#pragma once

#include <VelkYarrow/YarrowAppRecords.h>

#include <QString>

namespace velk {

// The product a view loaded, with the account (its token) it was loaded under and the generation of
// the product context it belongs to: what the view's entities belong to, and so the one product, under
// the one account, that an edit made in the view may write to, while that generation lasts. The
// generations start at 1: a product made of nothing (0) is never the current one.
struct YarrowProduct {
    yarrow::YarrowApp app;
    QString token;
    quint64 generation = 0;

    friend bool operator==(const YarrowProduct&, const YarrowProduct&) = default;
};

} // namespace velk
