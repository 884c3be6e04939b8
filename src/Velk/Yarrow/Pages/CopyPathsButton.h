#pragma once

#include <QAbstractButton>

namespace velk {

class PlanFeaturePresenter;

// The feature page's glass pill that copies the feature's paths: "Copy paths", then "Copied" in the
// accent for a moment.
class CopyPathsButton : public QAbstractButton {
    Q_OBJECT
public:
    explicit CopyPathsButton(PlanFeaturePresenter& presenter, QWidget* parent = nullptr);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    bool hitButton(const QPoint& position) const override;

private:
    void refresh();

    PlanFeaturePresenter& m_presenter;
};

} // namespace velk
