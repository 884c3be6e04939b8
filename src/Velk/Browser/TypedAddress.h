#pragma once

#include <QString>
#include <QUrl>

#include <optional>

namespace velk {

// The address that text typed into an address field stands for. Text without "://" is taken for an
// address, never for a search: a development server on this machine or the local network (localhost,
// a name under .localhost or .local, a loopback or private IP address) gets http://, any other host
// https://. None for blank text or text that forms no address.
namespace TypedAddress {

std::optional<QUrl> url(const QString& typed);
// Why text typed as an address is refused, for the user to read; none when url() gives an address
// that can load. The engine would take an http or https address without a host and never say that
// nothing can answer it.
std::optional<QString> refusal(const QString& typed);

} // namespace TypedAddress

} // namespace velk
