#pragma once

#include <QWidget>

namespace velk {

// The board when the service has no pull request for the app at all.
class ChangesEmptyView : public QWidget {
    Q_OBJECT
public:
    explicit ChangesEmptyView(QWidget* parent = nullptr);
};

} // namespace velk
