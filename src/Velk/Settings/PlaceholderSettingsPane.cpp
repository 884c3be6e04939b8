/*
 * Shows one wrapping, centred text in the placeholder colour; the caller supplies the wording, and
 * the layout makes the pane the label's owner.
 */
#include "PlaceholderSettingsPane.h"

#include <QLabel>
#include <QVBoxLayout>

namespace velk {

PlaceholderSettingsPane::PlaceholderSettingsPane(const QString& text, QWidget* parent)
    : QWidget(parent)
{
    auto* layout = new QVBoxLayout(this);
    auto* label = new QLabel(text);
    label->setWordWrap(true);
    label->setAlignment(Qt::AlignCenter);
    label->setForegroundRole(QPalette::PlaceholderText);
    layout->addWidget(label);
}

} // namespace velk
