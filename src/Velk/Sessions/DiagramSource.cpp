/*
 * Derives a short caption from whichever kind of source is held.
 */
#include "DiagramSource.h"

#include <VelkSupport/Overloaded.h>

using namespace Qt::StringLiterals;

namespace velk {

QString DiagramSource::label() const
{
    return std::visit(Overloaded{
                          [](const File& file) { return file.url.fileName(); },
                          [](const Inline& source) {
                              // Empty lines are skipped, but one holding only spaces counts as
                              // first and yields "diagram".
                              const QStringList lines = source.text.split(u'\n', Qt::SkipEmptyParts);
                              QString first = lines.isEmpty() ? QString() : lines.first();
                              while (!first.isEmpty() && (first.front() == u' ' || first.front() == u'\t'))
                                  first.remove(0, 1);
                              while (!first.isEmpty() && (first.back() == u' ' || first.back() == u'\t'))
                                  first.chop(1);
                              // Only spaces part words here: "  graph TD" is trimmed to "graph TD"
                              // and gives "graph", while a tab inside the line stays in the word.
                              const QStringList words = first.split(u' ', Qt::SkipEmptyParts);
                              return words.isEmpty() || words.first().isEmpty() ? u"diagram"_s : words.first();
                          },
                      },
                      kind);
}

} // namespace velk
