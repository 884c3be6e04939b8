/*
 * Closes the Markdown pane on a change of the preference's context, whatever its kind, if it shows
 * a cached spec.
 */
#include "SpecPaneFollowsProduct.h"

#include "CachedSpecFile.h"

#include <Velk/Documents/MarkdownController.h>
#include <Velk/Yarrow/Connection/YarrowPreference.h>

namespace velk {

void closeSpecsWithTheProduct(YarrowPreference& preference, MarkdownController& markdown)
{
    QObject::connect(&preference.context(), &YarrowContext::changed, &markdown, [&markdown] {
        // The path is optional: with none there is nothing to close.
        if (markdown.path() && CachedSpecFile::holds(*markdown.path()))
            markdown.close();
    });
}

} // namespace velk
