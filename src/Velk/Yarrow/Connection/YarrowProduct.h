#pragma once

#include <VelkYarrow/YarrowAppRecords.h>

#include <QString>

namespace velk {

// The product a view loaded, with the account (its token) it was loaded under: what the view's
// entities belong to, and so the one product, under the one account, that an edit made in the view
// may write to.
struct YarrowProduct {
    yarrow::YarrowApp app;
    QString token;

    friend bool operator==(const YarrowProduct&, const YarrowProduct&) = default;
};

} // namespace velk
