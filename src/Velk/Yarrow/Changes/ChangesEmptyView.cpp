#include "ChangesEmptyView.h"

#include "ChangesLook.h"

#include <QLabel>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace velk {

using changesLook::TextStyle;

ChangesEmptyView::ChangesEmptyView(QWidget* parent)
    : QWidget(parent)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 0, 24, 0);
    layout->setSpacing(12);
    layout->addStretch(1);
    auto* title = new QLabel(u"No pull requests yet"_s, this);
    title->setFont(changesLook::font(TextStyle::title3));
    changesLook::setTextColour(*title, Palette::textPrimary());
    layout->addWidget(title, 0, Qt::AlignHCenter);
    auto* note = new QLabel(u"Once your team opens a PR in a connected repository, it'll show up here."_s, this);
    note->setFont(changesLook::font(TextStyle::callout));
    changesLook::setTextColour(*note, Palette::textSecondary());
    note->setWordWrap(true);
    note->setAlignment(Qt::AlignHCenter);
    // A wrapped label in a centred slot is only as wide as its longest word: the width is fixed.
    note->setFixedWidth(360);
    layout->addWidget(note, 0, Qt::AlignHCenter);
    layout->addStretch(1);
}

} // namespace velk
