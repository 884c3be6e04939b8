#pragma once

#include "ChangesModel.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <QUuid>

#include <optional>

namespace velk {

// What the Changes filters bar shows and does, without widgets. The bar keeps no filter of its own:
// every control reads and writes the model's filters. The repository menu appears from two
// repositories on; the contributor row shows up to five chips, as many as fit whole, and puts the rest
// in a "+N" menu.
class ChangesFiltersPresenter {
public:
    static constexpr int chipCount = 5;

    struct FeatureRow {
        QUuid id;
        QString name;
        bool checked = false;
        friend bool operator==(const FeatureRow&, const FeatureRow&) = default;
    };

    struct Chip {
        QString login;
        std::optional<QUrl> avatar;
        qint64 count = 0;
        bool selected = false;
        friend bool operator==(const Chip&, const Chip&) = default;
    };

    // The widths the contributor row is made of, in pixels, as its widgets measure them.
    struct ChipRowWidths {
        int all = 0;
        // The first chips' widths, in their order; five at most count.
        QList<int> chips;
        // The "+N" button's.
        int overflow = 0;
        int spacing = 0;
    };

    struct OverflowItem {
        QString login;
        QString title;
        friend bool operator==(const OverflowItem&, const OverflowItem&) = default;
    };

    explicit ChangesFiltersPresenter(ChangesModel& model);

    // The repositories of the loaded pull requests, each once (exact comparison), sorted.
    static QStringList repositories(const QList<yarrow::YarrowPullRequest>& pullRequests);
    QStringList repositories() const;
    bool repositoryMenuShown() const;
    QString repositoryLabel() const;
    void chooseRepository(const std::optional<QString>& repository);

    QString featuresLabel() const;
    QList<FeatureRow> featureRows() const;
    // With no tags the popover shows only this line.
    static QString noFeaturesText();
    bool clearShown() const;
    // Only a tag of the loaded board can be turned on.
    void setFeature(const QUuid& id, bool on);
    void clearFeatures();

    // Computed once per call from the model; the contributor row shows when there is any.
    QList<ChangesModel::Contributor> contributors() const { return m_model.contributors(); }
    bool allSelected() const;
    // The first `shown` contributors' chips, five at most.
    QList<Chip> chips(const QList<ChangesModel::Contributor>& contributors, qsizetype shown = chipCount) const;
    // "+N" for the contributors that have no chip; absent when every one has.
    static std::optional<QString> overflowLabel(const QList<ChangesModel::Contributor>& contributors,
                                                qsizetype shown = chipCount);
    static QList<OverflowItem> overflowItems(const QList<ChangesModel::Contributor>& contributors,
                                             qsizetype shown = chipCount);
    // How many chips the row shows within `room`: as many of the first five as fit whole after "All",
    // with the "+N" button after them when any contributor is left out, so that no name is ever cut.
    static qsizetype chipsThatFit(const ChipRowWidths& widths, qsizetype contributors, int room);
    void pressAll();
    // Toggles the chip's contributor.
    void pressChip(const QString& login);
    // Sets the contributor, without toggling.
    void chooseOverflow(const QString& login);

    void setSearch(const QString& text);

private:
    ChangesModel& m_model;
};

} // namespace velk
