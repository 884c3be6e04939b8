#pragma once

#include <QAbstractButton>
#include <QString>

namespace velk {

class PaletteLabel;
class ProgressSpinner;

// One spec in the Specs tab: its title (up to two lines) over the meta line, a
// spinner while it opens, and glass while the Markdown pane shows it. The whole
// row is the button.
class SpecRow : public QAbstractButton {
    Q_OBJECT
public:
    SpecRow(const QString& title, const QString& metaLine, QWidget* parent = nullptr);

    void setOpening(bool opening);
    void setSelected(bool selected);
    bool opening() const;
    bool selected() const { return m_selected; }
    const PaletteLabel& metaLabel() const { return *m_meta; }

protected:
    void paintEvent(QPaintEvent* event) override;
    bool hitButton(const QPoint& pos) const override;

private:
    PaletteLabel* m_title = nullptr;
    PaletteLabel* m_meta = nullptr;
    ProgressSpinner* m_spinner = nullptr;
    bool m_selected = false;
};

} // namespace velk
