#include "BrowserTabCustomizePopover.h"

#include "BrowserSession.h"

#include <Velk/Shell/Palette.h>
#include <Velk/Shell/SymbolImage.h>
#include <Velk/Tabs/PopoverChrome.h>
#include <Velk/Tabs/SFSymbolPicker.h>
#include <Velk/Tabs/TintSwatchButton.h>

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace velk {

using namespace popoverChrome;

BrowserTabCustomizePopover::BrowserTabCustomizePopover(BrowserSession& session, QWidget* parent)
    : QWidget(parent, Qt::Popup | Qt::FramelessWindowHint)
    , m_model(session)
{
    setAttribute(Qt::WA_DeleteOnClose);
    setAttribute(Qt::WA_TranslucentBackground);
    setFixedWidth(popoverWidth);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(padding, padding, padding, padding);
    layout->setSpacing(sectionSpacing);
    layout->addWidget(nameSection());
    layout->addWidget(divider(this));
    layout->addWidget(colourSection());
    layout->addWidget(divider(this));
    layout->addWidget(iconSection());
    layout->addWidget(divider(this));

    auto* reset = new QToolButton(this);
    reset->setAutoRaise(true);
    reset->setFocusPolicy(Qt::NoFocus);
    reset->setText(u"Reset to default"_s);
    QFont font = reset->font();
    font.setPixelSize(12);
    reset->setFont(font);
    useSecondaryText(*reset);
    m_reset = reset;
    layout->addWidget(m_reset, 0, Qt::AlignLeft);
    connect(m_reset, &QAbstractButton::clicked, this, [this] {
        m_model.resetToDefault();
        showDraft();
    });

    connect(&session, &BrowserSession::tintColorIDChanged, this, &BrowserTabCustomizePopover::refreshSwatches);
    // A tab that closes takes its popover with it.
    connect(&session, &QObject::destroyed, this, &QWidget::close);
}

QWidget* BrowserTabCustomizePopover::nameSection()
{
    auto* section = new QWidget(this);
    QVBoxLayout* layout = stack(section, 4);
    layout->addWidget(sectionLabel(u"Name"_s, section));
    auto* row = new QHBoxLayout;
    row->setSpacing(4);
    m_name = new QLineEdit(section);
    QFont font = m_name->font();
    font.setPixelSize(13);
    m_name->setFont(font);
    m_name->setPlaceholderText(m_model.placeholder());
    row->addWidget(m_name, 1);
    auto* clear = new QToolButton(section);
    clear->setAutoRaise(true);
    clear->setFocusPolicy(Qt::NoFocus);
    clear->setToolTip(BrowserTabCustomizePopoverModel::clearHelp);
    clear->setIcon(QIcon(QPixmap::fromImage(SymbolImage::render(
        u"xmark.circle.fill"_s, QSize(14, 14), Palette::textSecondary().resolve(appearanceOf(palette())),
        devicePixelRatioF()))));
    m_clear = clear;
    row->addWidget(m_clear);
    layout->addLayout(row);

    connect(m_name, &QLineEdit::textEdited, this, [this](const QString& text) {
        m_model.setDraftName(text);
        m_clear->setVisible(m_model.showsClearButton());
    });
    connect(m_name, &QLineEdit::returnPressed, this, [this] { m_model.commitName(); });
    connect(m_clear, &QAbstractButton::clicked, this, [this] {
        m_model.clearName();
        showDraft();
    });
    return section;
}

QWidget* BrowserTabCustomizePopover::colourSection()
{
    auto* section = new QWidget(this);
    QVBoxLayout* layout = stack(section, 6);
    layout->addWidget(sectionLabel(u"Colour"_s, section));
    auto* row = new QHBoxLayout;
    row->setSpacing(8);
    for (const TintSwatch& swatch : m_model.swatches()) {
        auto* button = new TintSwatchButton(swatch.tint, section);
        button->setToolTip(swatch.toolTip);
        connect(button, &QAbstractButton::clicked, this, [this, tint = swatch.tint] { m_model.setTint(tint); });
        m_swatches.append(button);
        row->addWidget(button);
    }
    row->addStretch(1);
    layout->addLayout(row);
    refreshSwatches();
    return section;
}

QWidget* BrowserTabCustomizePopover::iconSection()
{
    auto* section = new QWidget(this);
    QVBoxLayout* layout = stack(section, 6);
    layout->addWidget(sectionLabel(u"Icon"_s, section));
    m_picker = new SFSymbolPicker(m_model.iconSymbolName(),
                                  [this](const std::optional<QString>& name) { m_model.pickIcon(name); }, section);
    layout->addWidget(m_picker);
    return section;
}

void BrowserTabCustomizePopover::showNextTo(const QWidget& anchor)
{
    constexpr int gap = 4;
    adjustSize();
    move(anchor.mapToGlobal(QPoint(0, anchor.height() + gap)));
    show();
    m_name->setFocus();
}

void BrowserTabCustomizePopover::showDraft()
{
    m_name->setText(m_model.draftName());
    m_clear->setVisible(m_model.showsClearButton());
}

void BrowserTabCustomizePopover::refreshSwatches()
{
    const QList<TintSwatch> swatches = m_model.swatches();
    for (qsizetype index = 0; index < m_swatches.size() && index < swatches.size(); ++index)
        static_cast<TintSwatchButton*>(m_swatches.at(index))->setRinged(swatches.at(index).selected);
}

void BrowserTabCustomizePopover::showEvent(QShowEvent* event)
{
    m_model.loadDraft();
    showDraft();
    QWidget::showEvent(event);
}

void BrowserTabCustomizePopover::hideEvent(QHideEvent* event)
{
    m_model.commitName();
    QWidget::hideEvent(event);
}

void BrowserTabCustomizePopover::paintEvent(QPaintEvent*)
{
    paintBackground(*this);
}

} // namespace velk
