#pragma once

#include <Velk/Shell/SelectableTab.h>
#include <Velk/Yarrow/GlassLabelPill.h>

namespace velk {

// One of the Plan screen's "Specs" and "Features" buttons: its text in a heavier weight while its tab
// is the one chosen. Screen readers see a page tab, selected while chosen; pressing it is a click.
class PlanTabButton : public GlassLabelPill, public SelectableTab {
    Q_OBJECT
public:
    explicit PlanTabButton(const QString& text, QWidget* parent = nullptr);

    void setSelected(bool selected);
    bool isSelected() const override { return m_selected; }
    void select() override { click(); }

private:
    bool m_selected = false;
};

} // namespace velk
