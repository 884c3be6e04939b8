#pragma once

#include <VelkDocuments/StyledText.h>

#include <QStringView>

namespace velk::documents {

// The colour of a highlights-query capture, by its whole name: "keyword.function" has a colour of its
// own, "keyword.conditional" is not listed and so takes the plain code colour.
ColorRole highlightColor(QStringView captureName);

} // namespace velk::documents
