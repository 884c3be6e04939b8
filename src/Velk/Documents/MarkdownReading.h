#pragma once

#include <Velk/Shell/AccessibleNode.h>
#include <VelkDocuments/MarkdownRenderer.h>

#include <functional>
#include <vector>

namespace velk {

// What a screen reader reads of a rendered document: each block as a node with its role (heading,
// paragraph, list and items, table with rows of cells, code, quote, rule) and its words. Headless.
namespace markdownReading {

std::vector<AccessibleNode> nodes(const QList<documents::MarkdownRenderer::Block>& blocks);
AccessibleNode node(const documents::BlockView& view);
// The links of a block. Its link parts are numbered from 0 in this order, the order the block shows
// them in (its texts from top to bottom, a table's cells row by row), as MarkdownBlockBuilder
// numbers the links of its labels.
QList<documents::TextLink> links(const documents::BlockView& view);

} // namespace markdownReading

} // namespace velk
