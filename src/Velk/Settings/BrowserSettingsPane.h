#pragma once

#include <QWidget>

namespace velk {

// The "Browser" tab: whether agents may read the pages shown in browser panes.
class BrowserSettingsPane : public QWidget {
    Q_OBJECT
public:
    explicit BrowserSettingsPane(QWidget* parent = nullptr);
};

} // namespace velk
