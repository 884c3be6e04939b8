#pragma once

#include <Velk/Shell/AccessibleNode.h>
#include <VelkDocuments/MarkdownRenderer.h>

#include <vector>

namespace velk {

// What a screen reader reads of a rendered document: each block as a node with its role (heading,
// paragraph, list and items, table with rows of cells, code, quote, rule) and its words. Headless.
namespace markdownReading {

std::vector<AccessibleNode> nodes(const QList<documents::MarkdownRenderer::Block>& blocks);
AccessibleNode node(const documents::BlockView& view);

} // namespace markdownReading

} // namespace velk
