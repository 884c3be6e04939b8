#include "SFSymbolPicker.h"

#include "SymbolGrid.h"

#include <Velk/Shell/Palette.h>

#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace velk {

namespace {

constexpr int gridAreaHeight = 180;

// Tab into or out of the grid leaves the scrolling as it is: the grid brings the cell the keyboard
// is on into view itself, where a plain scroll area would scroll to show as much of the whole grid
// as it can.
class GridScrollArea : public QScrollArea {
public:
    using QScrollArea::QScrollArea;

protected:
    bool focusNextPrevChild(bool next) override { return QWidget::focusNextPrevChild(next); }
};

} // namespace

SFSymbolPicker::SFSymbolPicker(std::optional<QString> selected, OnPick onPick, QWidget* parent, QStringList symbols)
    : QWidget(parent)
    , m_selected(std::move(selected))
    , m_model(std::move(symbols))
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);

    m_search = new QLineEdit(this);
    m_search->setPlaceholderText(u"Search icons…"_s);
    // A screen reader reads no placeholder.
    m_search->setAccessibleName(u"Search icons"_s);
    m_search->setClearButtonEnabled(false);
    QFont searchFont = m_search->font();
    searchFont.setPointSize(12);
    m_search->setFont(searchFont);
    layout->addWidget(m_search);

    auto* scroll = new GridScrollArea(this);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setFixedHeight(gridAreaHeight);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    scroll->setWidgetResizable(true);
    scroll->viewport()->setAutoFillBackground(false);
    // The keyboard goes to the grid, whose arrows move its cell and bring it into view.
    scroll->setFocusPolicy(Qt::NoFocus);
    m_grid = new SymbolGrid(std::move(onPick), scroll);
    connect(m_grid, &SymbolGrid::focusedCellMoved, scroll, [scroll](const QRect& frame) {
        scroll->ensureVisible(frame.center().x(), frame.center().y(), 0, frame.height() / 2 + SymbolGrid::spacing);
    });
    scroll->setWidget(m_grid);
    scroll->setMinimumWidth(m_grid->sizeHint().width() + scroll->verticalScrollBar()->sizeHint().width());
    layout->addWidget(scroll);

    m_note = new QLabel(this);
    QFont noteFont = m_note->font();
    noteFont.setPointSize(10);
    m_note->setFont(noteFont);
    m_note->setWordWrap(true);
    QPalette notePalette = m_note->palette();
    notePalette.setColor(QPalette::WindowText, Palette::textSecondary().resolve(appearanceOf(palette())));
    m_note->setPalette(notePalette);
    layout->addWidget(m_note);

    connect(m_search, &QLineEdit::textChanged, this, [this](const QString& text) {
        m_model.setQuery(text);
        showMatches();
    });
    showMatches();
}

void SFSymbolPicker::setSelected(const std::optional<QString>& selected)
{
    if (selected == m_selected)
        return;
    m_selected = selected;
    showMatches();
}

void SFSymbolPicker::showMatches()
{
    m_grid->setSymbols(m_model.shown(), m_selected);
    m_note->setText(m_model.note());
    m_note->setVisible(!m_model.note().isEmpty());
}

} // namespace velk
