#include "ChangesFeaturePopover.h"

#include "ChangesFiltersPresenter.h"
#include "ChangesLook.h"

#include <Velk/Shell/LayoutFocus.h>
#include <Velk/Shell/PopoverPlacement.h>
#include <Velk/Shell/PopupKeyboard.h>

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace velk {

using changesLook::TextStyle;

ChangesFeaturePopover::ChangesFeaturePopover(ChangesFiltersPresenter& presenter, QWidget* parent)
    : QFrame(parent, Qt::Popup)
    , m_presenter(presenter)
{
    // A click on the Features button while open closes the popover and does not open it again.
    setAttribute(Qt::WA_NoMouseReplay);
    setFrameShape(QFrame::StyledPanel);
    setMinimumWidth(220);
    // Screen readers name the window; with no features the keyboard rests on it and hears why.
    setWindowTitle(u"Features"_s);
    m_layout = new QVBoxLayout(this);
    m_layout->setContentsMargins(12, 12, 12, 12);
    m_layout->setSpacing(4);
}

void ChangesFeaturePopover::showUnder(const QWidget& anchor)
{
    refresh();
    PopoverPlacement{}.place(*this, anchor);
    showPopupFrom(*this, anchor);
}

void ChangesFeaturePopover::refresh()
{
    // A box ticked from the keyboard is made again: the keyboard stays on its row.
    const int focused = layoutFocus::focusedIndex(*m_layout);
    while (QLayoutItem* item = m_layout->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    const auto rows = m_presenter.featureRows();
    if (rows.isEmpty()) {
        auto* note = new QLabel(ChangesFiltersPresenter::noFeaturesText(), this);
        note->setFont(changesLook::font(TextStyle::callout));
        changesLook::setTextColour(*note, Palette::textSecondary());
        note->setContentsMargins(12, 12, 12, 12);
        m_layout->addWidget(note);
        setAccessibleDescription(note->text());
        return;
    }
    setAccessibleDescription(QString());
    for (const ChangesFiltersPresenter::FeatureRow& row : rows) {
        auto* box = new QCheckBox(row.name, this);
        box->setFont(changesLook::font(TextStyle::callout));
        box->setChecked(row.checked);
        connect(box, &QCheckBox::toggled, this, [this, id = row.id](bool on) {
            m_presenter.setFeature(id, on);
            // "Clear" comes and goes with the selection; on the next turn, outside the box's own signal.
            QMetaObject::invokeMethod(this, &ChangesFeaturePopover::refresh, Qt::QueuedConnection);
        });
        m_layout->addWidget(box);
    }
    if (m_presenter.clearShown()) {
        auto* line = new QFrame(this);
        line->setFrameShape(QFrame::HLine);
        m_layout->addWidget(line);
        auto* clear = new QPushButton(u"Clear"_s, this);
        clear->setFlat(true);
        clear->setCursor(Qt::ArrowCursor);
        changesLook::setTextColour(*clear, Palette::accent());
        connect(clear, &QPushButton::clicked, this, [this] {
            m_presenter.clearFeatures();
            QMetaObject::invokeMethod(this, &ChangesFeaturePopover::refresh, Qt::QueuedConnection);
        });
        m_layout->addWidget(clear, 0, Qt::AlignLeft);
    }
    layoutFocus::restore(*m_layout, focused);
    adjustSize();
}

} // namespace velk
