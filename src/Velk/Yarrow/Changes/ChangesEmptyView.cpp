/*
 * Shows a fixed title and note in the middle of the board; the constructor builds everything and
 * nothing changes afterwards.
 */
#include "ChangesEmptyView.h"

#include "ChangesLook.h"

#include <Velk/Yarrow/CentredNote.h>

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
    // This stretch and the equal one at the end share the spare height, which keeps the title and
    // note vertically centred at any window size.
    layout->addStretch(1);
    auto* title = new QLabel(u"No pull requests yet"_s, this);
    title->setFont(changesLook::font(TextStyle::title3));
    changesLook::setTextColour(*title, Palette::textPrimary());
    layout->addWidget(title, 0, Qt::AlignHCenter);
    auto* note = new CentredNote(u"Once your team opens a PR in a connected repository, it'll show up here."_s, 360, this);
    note->setFont(changesLook::font(TextStyle::callout));
    changesLook::setTextColour(*note, Palette::textSecondary());
    layout->addWidget(note, 0, Qt::AlignHCenter);
    layout->addStretch(1);
}

} // namespace velk
