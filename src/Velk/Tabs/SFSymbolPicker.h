#pragma once

#include "SFSymbolPickerModel.h"

#include <QWidget>

#include <functional>
#include <optional>

class QLabel;
class QLineEdit;

namespace velk {

class SymbolGrid;

// Lets the user give a tab an icon: a search field over the icon names, a scrolling grid of the
// matches led by "No icon", and a note when the search leaves more than the grid shows. The choice
// goes to `onPick` (none for "No icon"); the picker stores nothing and changes nothing itself.
class SFSymbolPicker : public QWidget {
    Q_OBJECT

public:
    using OnPick = std::function<void(const std::optional<QString>&)>;

    SFSymbolPicker(std::optional<QString> selected, OnPick onPick, QWidget* parent = nullptr,
                   QStringList symbols = SFSymbolPickerModel::symbolList());

    // The embedding view passes the tab's icon again whenever it changes, so the highlight follows a pick.
    void setSelected(const std::optional<QString>& selected);

    QLineEdit& searchField() const { return *m_search; }
    SymbolGrid& grid() const { return *m_grid; }
    QLabel& note() const { return *m_note; }

private:
    void showMatches();

    std::optional<QString> m_selected;
    SFSymbolPickerModel m_model;
    QLineEdit* m_search = nullptr;
    SymbolGrid* m_grid = nullptr;
    QLabel* m_note = nullptr;
};

} // namespace velk
