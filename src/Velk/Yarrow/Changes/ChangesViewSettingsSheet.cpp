/*
 * Frames the settings editor in a dialog with a title row and a divider. Done and the editor's own
 * dismissal both end in accept(), but Done hands nothing to the model.
 */
#include "ChangesViewSettingsSheet.h"

#include "ChangesLook.h"
#include "ChangesViewSettingsPopover.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace velk {

ChangesViewSettingsSheet::ChangesViewSettingsSheet(ChangesModel& model, QWidget* parent)
    : QDialog(parent)
{
    setWindowTitle(u"Changes view settings"_s);
    setFixedWidth(360);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto* header = new QHBoxLayout;
    header->setContentsMargins(16, 16, 16, 8);
    auto* title = new QLabel(u"Changes view settings"_s, this);
    title->setFont(changesLook::font(changesLook::TextStyle::headline));
    header->addWidget(title);
    header->addStretch(1);
    auto* done = new QPushButton(u"Done"_s, this);
    // The editor's Save and Reset turn auto-default off, so focusing them does not take the
    // default role from this button.
    done->setDefault(true);
    done->setAutoDefault(true);
    connect(done, &QPushButton::clicked, this, &QDialog::accept);
    header->addWidget(done);
    layout->addLayout(header);
    auto* divider = new QFrame(this);
    divider->setFrameShape(QFrame::HLine);
    layout->addWidget(divider);
    // The editor is 280 px wide in a 360 px sheet, so centring leaves 40 px on each side.
    m_editor = new ChangesViewSettingsPopover(model, [this] { accept(); }, this);
    layout->addWidget(m_editor, 0, Qt::AlignHCenter);
}

} // namespace velk
