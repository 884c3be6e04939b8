/*
 * Builds the row of filter controls above the board and keeps it in step with the model. User
 * input goes through the presenter into the model, and the model's change signals lead back to
 * refresh(), which reads labels, chips and search text again. The contributor chips are thrown
 * away and remade on each refresh, as many as the width allows. refreshContributors() leaves
 * behind the widths it measured and the numbers of contributors and chips, and resizeEvent() uses
 * these to decide whether a new width calls for another remake.
 */
#include "ChangesFiltersBar.h"

#include "ChangesFeaturePopover.h"
#include "ChangesLook.h"
#include "ContributorChip.h"
#include "FilterCapsuleButton.h"

#include <Velk/Shell/LayoutFocus.h>
#include <Velk/Shell/ReturnPress.h>
#include <Velk/Shell/SymbolImage.h>

#include <QAction>
#include <QHBoxLayout>
#include <QIcon>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPixmap>

using namespace Qt::StringLiterals;

namespace velk {

using changesLook::TextStyle;

namespace {

constexpr int searchWidth = 180;

FilterCapsuleButton::Look capsuleLook(std::optional<QString> leading, std::optional<QString> trailing = std::nullopt)
{
    FilterCapsuleButton::Look look;
    look.leadingSymbol = std::move(leading);
    look.trailingSymbol = std::move(trailing);
    return look;
}

// The search field in its capsule, with the magnifying glass before the text.
class SearchCapsule : public QWidget {
public:
    explicit SearchCapsule(QWidget* parent)
        : QWidget(parent)
    {
        setFixedHeight(26);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // The half-pixel inset keeps the 1 px outline inside the widget instead of cutting it at
        // the edge. At a height of 26 the outline is 25 high with a radius of 12.5, so its ends
        // are half circles.
        const QRectF bounds = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        painter.setPen(QPen(changesLook::colour(*this, Palette::separator()), 1));
        painter.drawRoundedRect(bounds, bounds.height() / 2, bounds.height() / 2);
        constexpr int side = 11;
        painter.drawImage(QRect(10, (height() - side) / 2, side, side),
                          SymbolImage::render(u"magnifyingglass"_s, QSize(side, side),
                                              changesLook::colour(*this, Palette::textSecondary()),
                                              SymbolImage::targetPixelRatio(painter)));
    }
};

// Used both for the button that is only measured and for the one that is shown, so that the width
// reserved for "+N" matches the real button.
FilterCapsuleButton::Look overflowLook()
{
    FilterCapsuleButton::Look look;
    look.textPixels = 10;
    look.semibold = true;
    look.secondaryText = true;
    look.horizontalPadding = 6;
    look.height = 24;
    look.borderWidth = 0.5;
    return look;
}

} // namespace

ChangesFiltersBar::ChangesFiltersBar(ChangesModel& model, QWidget* parent)
    : QWidget(parent)
    , m_model(model)
    , m_presenter(model)
{
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(16);

    // The label starts empty here and on the Features button; the refresh() that ends the
    // constructor fills both.
    m_repository = new FilterCapsuleButton(QString(), capsuleLook(u"folder"_s, u"chevron.down"_s), this);
    m_repositoryMenu = new QMenu(this);
    // Filled as it opens, so that choosing an item never deletes the item being chosen.
    connect(m_repositoryMenu, &QMenu::aboutToShow, this, &ChangesFiltersBar::fillRepositoryMenu);
    connect(m_repository, &QAbstractButton::clicked, this,
            [this] { m_repositoryMenu->popup(m_repository->mapToGlobal(QPoint(0, m_repository->height() + 2))); });
    pressWithReturn(*m_repository);
    layout->addWidget(m_repository);

    m_features = new FilterCapsuleButton(QString(), capsuleLook(u"tag"_s), this);
    m_popover = new ChangesFeaturePopover(m_presenter, this);
    connect(m_features, &QAbstractButton::clicked, this, &ChangesFiltersBar::toggleFeaturePopover);
    pressWithReturn(*m_features);
    layout->addWidget(m_features);

    m_contributors = new QWidget(this);
    m_contributorLayout = new QHBoxLayout(m_contributors);
    m_contributorLayout->setContentsMargins(0, 0, 0, 0);
    m_contributorLayout->setSpacing(6);
    layout->addWidget(m_contributors);
    layout->addStretch(1);

    auto* capsule = new SearchCapsule(this);
    auto* searchLayout = new QHBoxLayout(capsule);
    // The left margin clears the glass that SearchCapsule paints: 10 px before it, its 11 px side
    // and a gap of 6 make 27. Changing the symbol's place or size in paintEvent() means changing
    // this sum too.
    searchLayout->setContentsMargins(10 + 11 + 6, 0, 10, 0);
    m_search = new QLineEdit(capsule);
    m_search->setFrame(false);
    m_search->setPlaceholderText(u"Search PRs"_s);
    m_search->setAccessibleName(u"Search PRs"_s);
    m_search->setFont(changesLook::font(TextStyle::callout));
    m_search->setFixedWidth(searchWidth);
    m_search->setAttribute(Qt::WA_MacShowFocusRect, false);
    // A transparent base lets the capsule behind the frameless field show through.
    QPalette clear = m_search->palette();
    clear.setColor(QPalette::Base, Qt::transparent);
    m_search->setPalette(clear);
    changesLook::setTextColour(*m_search, Palette::textPrimary());
    m_search->setText(m_model.searchQuery());
    // textEdited fires for the user's typing but not for setText(), so refresh() can write the
    // field without sending the text back to the model.
    connect(m_search, &QLineEdit::textEdited, this, [this](const QString& text) { m_presenter.setSearch(text); });
    searchLayout->addWidget(m_search);
    layout->addWidget(capsule);

    connect(&m_model, &ChangesModel::envelopeChanged, this, &ChangesFiltersBar::refresh);
    connect(&m_model, &ChangesModel::envelopeChanged, this, &ChangesFiltersBar::followBoard);
    // The repositories listed are those of the board the menu opened over; the contributors' menu
    // goes with its chips, made again on every change.
    connect(&m_model, &ChangesModel::loadedProductChanged, m_repositoryMenu, &QMenu::close);
    connect(&m_model, &ChangesModel::filtersChanged, this, &ChangesFiltersBar::refresh);
    // Comes last because it touches the controls made above. The bar is not visible yet, so
    // contributorRoom() sets no limit and up to five chips are made.
    refresh();
}

void ChangesFiltersBar::refresh()
{
    refreshRepositories();
    // The labels of the repository and Features buttons are set before the chips are made, because
    // contributorRoom() subtracts the size hints of those buttons.
    m_features->setText(m_presenter.featuresLabel());
    m_features->updateGeometry();
    m_features->update();
    refreshContributors();
    // An equal text is left alone: setText() would move the cursor to the end and drop the undo
    // history while the user is typing in the middle of a word.
    if (m_search->text() != m_model.searchQuery())
        m_search->setText(m_model.searchQuery());
}

void ChangesFiltersBar::refreshRepositories()
{
    const QStringList repositories = m_presenter.repositories();
    // The same threshold of two as the presenter's repositoryMenuShown(); the two have to change
    // together.
    m_repository->setVisible(repositories.size() >= 2);
    m_repository->setText(m_presenter.repositoryLabel());
    m_repository->updateGeometry();
    m_repository->update();
}

void ChangesFiltersBar::fillRepositoryMenu()
{
    // clear() deletes the actions the menu owns, and their connections go with them, so repeated
    // openings don't pile up handlers.
    m_repositoryMenu->clear();
    connect(m_repositoryMenu->addAction(u"All repos"_s), &QAction::triggered, this,
            [this] { m_presenter.chooseRepository(std::nullopt); });
    m_repositoryMenu->addSeparator();
    for (const QString& repository : m_presenter.repositories())
        connect(m_repositoryMenu->addAction(repository), &QAction::triggered, this,
                [this, repository] { m_presenter.chooseRepository(repository); });
}

void ChangesFiltersBar::refreshContributors()
{
    // A chip pressed from the keyboard is made again: the keyboard stays on its place in the row.
    const int focused = layoutFocus::focusedIndex(*m_contributorLayout);
    // A chip may be the sender of the signal that brought us here: it goes once that has returned.
    while (QLayoutItem* item = m_contributorLayout->takeAt(0)) {
        // Hidden at once, since deleteLater() waits for the event loop and the old chip would stay
        // on screen beside the new ones. takeAt() hands over the layout item, which is deleted
        // separately and does not take its widget along.
        item->widget()->hide();
        item->widget()->deleteLater();
        delete item;
    }
    // The old overflow button was one of the widgets just removed and its menu is its child, so
    // both pointers must be dropped before anyone reads them again.
    m_overflow = nullptr;
    m_overflowMenu = nullptr;
    const QList<ChangesModel::Contributor> contributors = m_presenter.contributors();
    m_contributorCount = contributors.size();
    // Reset before the early return below, so that an empty row leaves no widths or chip number
    // from the previous one.
    m_chipWidths = {};
    m_chipsShown = 0;
    m_contributors->setVisible(!contributors.isEmpty());
    if (contributors.isEmpty())
        return;

    FilterCapsuleButton::Look allLook;
    allLook.textPixels = 11;
    allLook.horizontalPadding = 8;
    allLook.height = 24;
    // "All" looks filled while no contributor is selected, and turns to secondary text once one
    // is.
    allLook.filled = m_presenter.allSelected();
    allLook.option = true;
    allLook.secondaryText = !m_presenter.allSelected();
    auto* all = new FilterCapsuleButton(u"All"_s, allLook, m_contributors);
    connect(all, &QAbstractButton::clicked, this, [this] { m_presenter.pressAll(); });
    m_contributorLayout->addWidget(all);
    m_chipWidths.all = all->sizeHint().width();
    m_chipWidths.spacing = m_contributorLayout->spacing();

    // Every chip that could show is made and measured; those that do not fit whole go to the menu.
    QList<ContributorChip*> made;
    for (const ChangesFiltersPresenter::Chip& chip : m_presenter.chips(contributors)) {
        auto* button = new ContributorChip(chip.login, chip.avatar, chip.count, chip.selected, m_contributors);
        connect(button, &QAbstractButton::clicked, this, [this, login = chip.login] { m_presenter.pressChip(login); });
        made.append(button);
        m_chipWidths.chips.append(button->sizeHint().width());
    }
    // Measured with the longest label it could have.
    m_chipWidths.overflow
        = FilterCapsuleButton(ChangesFiltersPresenter::overflowLabel(contributors, 0).value_or(QString()), overflowLook())
              .sizeHint()
              .width();
    // However narrow the bar, the row keeps "All" and the menu whole; the chips go first.
    m_contributors->setMinimumWidth(m_chipWidths.all + m_chipWidths.spacing + m_chipWidths.overflow);
    m_chipsShown = ChangesFiltersPresenter::chipsThatFit(m_chipWidths, contributors.size(), contributorRoom());
    for (qsizetype index = 0; index < made.size(); ++index) {
        // Chips that don't fit are deleted directly, unlike the old ones above: they were made in
        // this call and can't be the sender of a running signal. Left alive, they would remain
        // children of the row outside its layout.
        if (index < m_chipsShown)
            m_contributorLayout->addWidget(made[index]);
        else
            delete made[index];
    }

    if (const auto label = ChangesFiltersPresenter::overflowLabel(contributors, m_chipsShown)) {
        m_overflow = new FilterCapsuleButton(*label, overflowLook(), m_contributors);
        pressWithReturn(*m_overflow);
        // Owned by the button, so the menu goes when the next refresh removes the button.
        m_overflowMenu = new QMenu(m_overflow);
        for (const ChangesFiltersPresenter::OverflowItem& item :
             ChangesFiltersPresenter::overflowItems(contributors, m_chipsShown))
            connect(m_overflowMenu->addAction(item.title), &QAction::triggered, this,
                    [this, login = item.login] { m_presenter.chooseOverflow(login); });
        connect(m_overflow, &QAbstractButton::clicked, this,
                [this] { m_overflowMenu->popup(m_overflow->mapToGlobal(QPoint(0, m_overflow->height() + 2))); });
        m_contributorLayout->addWidget(m_overflow);
    }
    // Has to wait until the row is complete, because the place is looked up among the new widgets.
    layoutFocus::restore(*m_contributorLayout, focused);
}

// Takes the bar's width and subtracts the size hints of the other shown controls and the gaps
// between them. With a width of 900, buttons of 120 and 100 and a search capsule of 217, four
// controls have three gaps of 16, which leaves 900 - 437 - 48 = 415.
int ChangesFiltersBar::contributorRoom() const
{
    // Before the bar has its width every chip is made: the first resize fits them.
    if (!isVisible())
        return QWIDGETSIZE_MAX;
    const QLayout& row = *layout();
    int room = width();
    int controls = 0;
    for (int index = 0; index < row.count(); ++index) {
        QWidget* control = row.itemAt(index)->widget();
        // The stretch has no widget, and a hidden repository button takes neither width nor gap.
        // The contributor row is counted even if hidden, for its gap; its own width is what is
        // being worked out.
        if (!control || (control->isHidden() && control != m_contributors))
            continue;
        ++controls;
        if (control != m_contributors)
            room -= control->sizeHint().width();
    }
    return room - row.spacing() * std::max(0, controls - 1);
}

void ChangesFiltersBar::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    if (m_contributorCount == 0)
        return;
    // Works from the stored widths, so dragging the window edge makes no widgets until the number
    // of chips really changes. Remaking the row at each step would also disturb the keyboard focus
    // and an open overflow menu.
    if (ChangesFiltersPresenter::chipsThatFit(m_chipWidths, m_contributorCount, contributorRoom()) != m_chipsShown)
        refreshContributors();
}

void ChangesFiltersBar::followBoard()
{
    // The open popover offers the tags of the board now loaded, or goes with a board that went
    // (another account's).
    if (!m_model.envelope())
        m_popover->close();
    else if (m_popover->isVisible())
        m_popover->refresh();
}

void ChangesFiltersBar::toggleFeaturePopover()
{
    // While the popover is open a press on the button closes it without reaching the button.
    m_popover->showUnder(*m_features);
}

} // namespace velk
