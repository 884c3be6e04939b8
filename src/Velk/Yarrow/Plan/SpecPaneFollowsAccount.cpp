/*
 * Closes the Markdown pane when the credentials change, but only if CachedSpecFile holds the path
 * shown.
 */
#include "SpecPaneFollowsAccount.h"

#include "CachedSpecFile.h"

#include <Velk/Documents/MarkdownController.h>
#include <Velk/Yarrow/Connection/YarrowPreference.h>

namespace velk {

void closeSpecsWithTheAccount(YarrowPreference& preference, MarkdownController& markdown)
{
    // The pane is the connection's context object, so the connection ends with the pane.
    QObject::connect(&preference, &YarrowPreference::credentialsChanged, &markdown, [&markdown] {
        if (markdown.path() && CachedSpecFile::holds(*markdown.path()))
            markdown.close();
    });
}

} // namespace velk
