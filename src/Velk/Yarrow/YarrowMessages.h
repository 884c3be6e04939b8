#pragma once

#include <QString>

namespace velk::yarrowMessages {

// The sentences every Yarrow screen says the same way. Words in backticks are commands: a label shows
// them through richText(), never with the backticks.

// The service refused the key (401): the headline and what to do about it.
QString keyRejectedTitle();
QString keyRejectedAdvice();
// Both in one line, for a screen with room for one message.
QString keyRejected();
// An answer Velk could not read.
QString unknownFormat();

// `text` for a label or tooltip that shows rich text: every word in backticks in code style, the rest
// as written (markup in it, as in a service's message, shows as typed).
QString richText(const QString& text);
// `text` as a screen reader reads it: the words in backticks without them.
QString spokenText(const QString& text);

} // namespace velk::yarrowMessages
