#pragma once

#include "PlanFeaturePresenter.h"

#include <Velk/Yarrow/Connection/YarrowProduct.h>
#include <VelkYarrow/YarrowEventRecords.h>
#include <VelkYarrow/YarrowFeatureRecords.h>
#include <VelkYarrow/YarrowSpecRecords.h>

#include <QDateTime>
#include <QScrollArea>

#include <functional>
#include <optional>

class QAbstractButton;
class QVBoxLayout;

namespace velk {

class PageRowButton;
class PinsStore;

// A feature's detail page, read-only over what its caller loaded: the name with the subscribe bell and
// when it was last updated, the summary, the related specs, the recent activity (five events until
// the user asks for all) and the repository paths the feature owns, with a button that copies them.
class PlanFeatureView : public QScrollArea {
    Q_OBJECT
public:
    static constexpr int maximumColumnWidth = 720;

    struct Content {
        yarrow::YarrowFeature feature;
        std::optional<yarrow::YarrowFeatureStatus> status;
        QList<yarrow::YarrowEventSummary> events;
        QList<yarrow::YarrowSpecSummary> relatedSpecs;
        // The product the feature belongs to, with the account it was loaded under.
        YarrowProduct product;
    };

    // Relative dates are counted from `now`, the moment the page is built unless given.
    PlanFeatureView(Content content, std::function<void(const yarrow::YarrowSpecSummary&)> onSelectSpec,
                    PinsStore& pins, QDateTime now = {}, QWidget* parent = nullptr);

    const PlanFeaturePresenter& presenter() const { return m_presenter; }
    // The activity rows shown, without those still fading out after "Show fewer".
    QList<PageRowButton*> activityRows() const;
    QAbstractButton* activityToggle() const { return m_activityToggle; }

protected:
    void changeEvent(QEvent* event) override;

private:
    void addHeader(QVBoxLayout* column, QWidget* body);
    void addSummary(QVBoxLayout* column, QWidget* body);
    void addRelatedSpecs(QVBoxLayout* column, QWidget* body);
    void addSources(QVBoxLayout* column, QWidget* body);
    void showActivity();
    void applyTextColour();

    Content m_content;
    std::function<void(const yarrow::YarrowSpecSummary&)> m_onSelectSpec;
    PinsStore& m_pins;
    QDateTime m_now;
    PlanFeaturePresenter m_presenter;
    QWidget* m_activity = nullptr;
    QVBoxLayout* m_activityRows = nullptr;
    QAbstractButton* m_activityToggle = nullptr;
    // The rows at the head of the activity layout that stay; any after them are fading out.
    qsizetype m_activityShown = 0;
};

} // namespace velk
