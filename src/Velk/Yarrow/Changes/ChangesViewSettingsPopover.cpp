/*
 * Builds the editor's controls around a draft and keeps the two in step. A user's edit goes from a
 * checkbox or spin box into the draft; the draft's change signal then runs refresh(), which writes
 * the draft's values back into every control with signals blocked. Showing the widget prompts the
 * draft to load, while Save and Reset start the draft's asynchronous work. The dismiss callback is
 * called after a save or when the draft is abandoned, so closing is left to the owner.
 */
#include "ChangesViewSettingsPopover.h"

#include "ChangesLook.h"

#include <QCheckBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace velk {

using changesLook::TextStyle;
using yarrow::ChangesColumnKey;

namespace {

// The prefix and suffix are display only: the value 5 reads as "New within 5 h", yet valueChanged
// still carries the integer 5.
QSpinBox* stepper(const QString& prefix, const QString& suffix, int minimum, int maximum, QWidget* parent)
{
    auto* box = new QSpinBox(parent);
    box->setRange(minimum, maximum);
    box->setSingleStep(1);
    box->setPrefix(prefix);
    box->setSuffix(suffix);
    // The prefix is all the label the stepper has.
    box->setAccessibleName(prefix.trimmed());
    box->setFont(changesLook::font(TextStyle::callout));
    return box;
}

} // namespace

ChangesViewSettingsPopover::ChangesViewSettingsPopover(ChangesModel& model, std::function<void()> dismiss,
                                                       QWidget* parent)
    : QWidget(parent)
    , m_draft(model)
    , m_dismiss(std::move(dismiss))
{
    setFixedWidth(280);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 16, 16, 16);
    layout->setSpacing(14);

    auto* heading = new QLabel(tr("Columns"), this);
    heading->setFont(changesLook::font(TextStyle::callout, QFont::DemiBold));
    changesLook::setTextColour(*heading, Palette::textPrimary());
    layout->addWidget(heading);

    auto* list = new QVBoxLayout;
    list->setSpacing(6);
    // The boxes appear in the order of the key list. A key without metadata still gets a box,
    // labelled with its string form.
    for (ChangesColumnKey key : yarrow::allChangesColumnKeys) {
        const auto meta = yarrow::ChangesColumns::meta().find(key);
        auto* box = new QCheckBox(meta != yarrow::ChangesColumns::meta().end() ? meta->second.label : yarrow::toString(key),
                                  this);
        box->setFont(changesLook::font(TextStyle::callout));
        // Follows the box's state, which a screen reader may change without a click.
        connect(box, &QCheckBox::toggled, this, [this, key](bool on) { m_draft.setColumn(key, on); });
        m_boxes.insert(key, box);
        list->addWidget(box);
    }
    layout->addLayout(list);

    auto* divider = new QFrame(this);
    divider->setFrameShape(QFrame::HLine);
    layout->addWidget(divider);

    m_newHours = stepper(tr("New within") + u' ', u" h"_s, ChangesViewSettingsDraft::minimumNewHours,
                         ChangesViewSettingsDraft::maximumNewHours, this);
    // Connected only after stepper() has set the range: raising the minimum to 1 moves a new spin
    // box off its initial 0, and that change must not reach the draft as an edit.
    connect(m_newHours, &QSpinBox::valueChanged, &m_draft, &ChangesViewSettingsDraft::setNewHours);
    layout->addWidget(m_newHours);
    m_staleDays = stepper(tr("Stale after") + u' ', u" d"_s, ChangesViewSettingsDraft::minimumStaleDays,
                          ChangesViewSettingsDraft::maximumStaleDays, this);
    connect(m_staleDays, &QSpinBox::valueChanged, &m_draft, &ChangesViewSettingsDraft::setStaleDays);
    layout->addWidget(m_staleDays);

    auto* buttons = new QHBoxLayout;
    m_reset = new QPushButton(tr("Reset"), this);
    m_reset->setFlat(true);
    m_reset->setAutoDefault(false);
    changesLook::setTextColour(*m_reset, Palette::textSecondary());
    connect(m_reset, &QPushButton::clicked, this, [this] { [[maybe_unused]] auto task = m_draft.reset(); });
    buttons->addWidget(m_reset);
    buttons->addStretch(1);
    m_save = new QPushButton(tr("Save"), this);
    // Return belongs to the sheet's "Done".
    m_save->setAutoDefault(false);
    connect(m_save, &QPushButton::clicked, this, [this] {
        // Dropping the returned task does not cancel the coroutine, so the save may end after this
        // widget is gone. The QPointer is null by then and the callback does nothing.
        [[maybe_unused]] auto task = m_draft.save([self = QPointer<ChangesViewSettingsPopover>(this)] {
            if (self && self->m_dismiss)
                self->m_dismiss();
        });
    });
    buttons->addWidget(m_save);
    layout->addLayout(buttons);

    connect(&m_draft, &ChangesViewSettingsDraft::changed, this, &ChangesViewSettingsPopover::refresh);
    // Drafts of a product no longer shown close the editor; the board says why.
    connect(&m_draft, &ChangesViewSettingsDraft::abandonedChanged, this, [this] {
        if (m_dismiss)
            m_dismiss();
    });
    // Runs before the first show, so Save starts disabled while the draft has no columns.
    refresh();
}

void ChangesViewSettingsPopover::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Show events can recur; the draft itself reads the model only on the first.
    m_draft.shown();
}

void ChangesViewSettingsPopover::refresh()
{
    for (auto entry = m_boxes.cbegin(); entry != m_boxes.cend(); ++entry) {
        // Without the blocker, setChecked() would emit toggled, which writes to the draft and
        // could start another refresh halfway through this loop.
        const QSignalBlocker blocker(entry.value());
        entry.value()->setChecked(m_draft.columns().contains(entry.key()));
    }
    // Both spin box blockers last until the function returns, so neither setValue() is taken for a
    // user's edit.
    const QSignalBlocker hours(m_newHours);
    m_newHours->setValue(m_draft.newHours());
    const QSignalBlocker days(m_staleDays);
    m_staleDays->setValue(m_draft.staleDays());
    m_save->setEnabled(m_draft.saveEnabled());
}

} // namespace velk
