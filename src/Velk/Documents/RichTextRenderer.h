#pragma once

#include <VelkYarrow/YarrowRichText.h>

#include <QFont>
#include <QList>
#include <QWidget>

namespace velk {

class StyledTextLabel;

// A digest narrative's runs: one flowing text (bold runs, status dots) and, when any run has
// references, one row of reference chips under it. Holds no state of its own.
class RichTextRenderer : public QWidget {
    Q_OBJECT

public:
    // The text takes `font` and the surrounding text colour.
    RichTextRenderer(const QList<yarrow::RichTextPart>& parts, const QFont& font, QWidget* parent = nullptr);

    StyledTextLabel* textLabel() const { return m_text; }

private:
    StyledTextLabel* m_text = nullptr;
};

} // namespace velk
