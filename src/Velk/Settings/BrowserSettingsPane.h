#pragma once

#include "BrowserSettingsModel.h"

#include <QWidget>

namespace velk {

// The "Browser" tab: whether agents may read the pages shown in browser panes.
class BrowserSettingsPane : public QWidget {
    Q_OBJECT
public:
    explicit BrowserSettingsPane(QWidget* parent = nullptr);

private:
    BrowserSettingsModel m_model;
};

} // namespace velk
