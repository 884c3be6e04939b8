#pragma once

#include <VelkYarrow/YarrowClientError.h>

#include <QString>

namespace velk {

// What the Plan screen's lists say when a request to the service fails: the service's own status and
// message, the network's description, or a short sentence for a rejected token or an answer that
// could not be read.
QString planFailureText(const yarrow::YarrowClientError& error);

} // namespace velk
