/*
 * Turns the model's filters and loaded board into what the filter controls show, and turns their
 * presses into writes to the model. It holds nothing but a reference to the model, which must
 * outlive it, so each answer reflects the model at the time of the call. The contributor functions
 * work on a list the caller passes in: chipsThatFit() gives a number of chips, and chips(),
 * overflowLabel() and overflowItems() split the list at such a number.
 */
#include "ChangesFiltersPresenter.h"

#include <QSet>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace velk {

ChangesFiltersPresenter::ChangesFiltersPresenter(ChangesModel& model)
    : m_model(model)
{
}

QStringList ChangesFiltersPresenter::repositories(const QList<yarrow::YarrowPullRequest>& pullRequests)
{
    QSet<QString> seen;
    QStringList list;
    for (const yarrow::YarrowPullRequest& pr : pullRequests)
        if (!seen.contains(pr.repository)) {
            seen.insert(pr.repository);
            list.append(pr.repository);
        }
    // Plain QString order goes by character code, so capitals come before small letters: "web",
    // "api", "Zoo", "web" gives "Zoo", "api", "web".
    std::sort(list.begin(), list.end());
    return list;
}

QStringList ChangesFiltersPresenter::repositories() const
{
    const auto& envelope = m_model.envelope();
    return envelope ? repositories(envelope->pullRequests) : QStringList();
}

bool ChangesFiltersPresenter::repositoryMenuShown() const
{
    return repositories().size() >= 2;
}

QString ChangesFiltersPresenter::repositoryLabel() const
{
    return m_model.activeRepo().value_or(u"All repos"_s);
}

void ChangesFiltersPresenter::chooseRepository(const std::optional<QString>& repository)
{
    m_model.setActiveRepo(repository);
}

QString ChangesFiltersPresenter::featuresLabel() const
{
    const auto count = m_model.selectedFeatureIDs().size();
    return count == 0 ? u"Features"_s : u"Features ("_s + QString::number(count) + u')';
}

QList<ChangesFiltersPresenter::FeatureRow> ChangesFiltersPresenter::featureRows() const
{
    QList<FeatureRow> rows;
    if (const auto& envelope = m_model.envelope())
        for (const yarrow::YarrowFeatureTag& tag : envelope->featureTags)
            rows.append({tag.id, tag.name, m_model.selectedFeatureIDs().contains(tag.id)});
    return rows;
}

QString ChangesFiltersPresenter::noFeaturesText()
{
    return u"No features tagged on this app yet."_s;
}

bool ChangesFiltersPresenter::clearShown() const
{
    // With no tags to list "Clear" stays away even if the model still holds selected ids.
    return !featureRows().isEmpty() && !m_model.selectedFeatureIDs().isEmpty();
}

void ChangesFiltersPresenter::setFeature(const QUuid& id, bool on)
{
    QSet<QUuid> ids = m_model.selectedFeatureIDs();
    // A box still on screen from a board that went (another account's) selects nothing.
    const auto rows = featureRows();
    // Only turning on is checked against the board's tags. Turning off passes, so an id whose tag
    // is no longer listed can still be removed.
    if (on && std::none_of(rows.begin(), rows.end(), [&](const FeatureRow& row) { return row.id == id; }))
        return;
    if (on)
        ids.insert(id);
    else
        ids.remove(id);
    m_model.setSelectedFeatureIDs(ids);
}

void ChangesFiltersPresenter::clearFeatures()
{
    m_model.setSelectedFeatureIDs({});
}

bool ChangesFiltersPresenter::allSelected() const
{
    return !m_model.selectedContributor().has_value();
}

QList<ChangesFiltersPresenter::Chip>
ChangesFiltersPresenter::chips(const QList<ChangesModel::Contributor>& contributors, qsizetype shown) const
{
    QList<Chip> list;
    // Bounds the number for first(), which must not be asked for more than the list has: 5 shown
    // of 3 contributors gives 3, and a negative number gives 0.
    const qsizetype count = std::clamp<qsizetype>(shown, 0, std::min<qsizetype>(chipCount, contributors.size()));
    for (const ChangesModel::Contributor& entry : contributors.first(count))
        list.append({entry.login, entry.avatar, entry.count, m_model.selectedContributor() == entry.login});
    return list;
}

std::optional<QString> ChangesFiltersPresenter::overflowLabel(const QList<ChangesModel::Contributor>& contributors,
                                                              qsizetype shown)
{
    // Clamped just as in overflowItems(), so that N equals the number of menu entries: 12
    // contributors with 3 chips give "+9" and nine entries.
    const qsizetype first = std::clamp<qsizetype>(shown, 0, chipCount);
    if (contributors.size() <= first)
        return std::nullopt;
    return u"+"_s + QString::number(contributors.size() - first);
}

QList<ChangesFiltersPresenter::OverflowItem>
ChangesFiltersPresenter::overflowItems(const QList<ChangesModel::Contributor>& contributors, qsizetype shown)
{
    QList<OverflowItem> items;
    for (qsizetype i = std::clamp<qsizetype>(shown, 0, chipCount); i < contributors.size(); ++i)
        items.append({contributors[i].login,
                      contributors[i].login + u" ("_s + QString::number(contributors[i].count) + u')'});
    return items;
}

// Tries the largest number first and takes one chip away until the row fits. With "All" 40, gaps
// of 6, chips of 80, a menu button of 30, 7 contributors and room for 300, three chips need 40 +
// 258 + 36 = 334 and two need 248, so two are shown. The result is 0 when not even one chip fits.
qsizetype ChangesFiltersPresenter::chipsThatFit(const ChipRowWidths& widths, qsizetype contributors, int room)
{
    qsizetype shown = std::min<qsizetype>({chipCount, widths.chips.size(), contributors});
    for (; shown > 0; --shown) {
        int needed = widths.all;
        for (qsizetype index = 0; index < shown; ++index)
            needed += widths.spacing + widths.chips[index];
        // Leaving out a chip can bring in the menu button, so fewer chips may need more room; this
        // is why the count runs downwards.
        if (contributors > shown)
            needed += widths.spacing + widths.overflow;
        if (needed <= room)
            break;
    }
    return shown;
}

void ChangesFiltersPresenter::pressAll()
{
    m_model.setSelectedContributor(std::nullopt);
}

void ChangesFiltersPresenter::pressChip(const QString& login)
{
    // Pressing the selected contributor's chip clears the selection, which is the state "All"
    // stands for.
    m_model.setSelectedContributor(m_model.selectedContributor() == login ? std::nullopt : std::optional(login));
}

void ChangesFiltersPresenter::chooseOverflow(const QString& login)
{
    m_model.setSelectedContributor(login);
}

void ChangesFiltersPresenter::setSearch(const QString& text)
{
    m_model.setSearchQuery(text);
}

} // namespace velk
