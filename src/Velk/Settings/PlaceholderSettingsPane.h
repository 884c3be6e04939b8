#pragma once

#include <QWidget>

namespace velk {

// A tab whose settings come with a later part of Velk: one centred line saying so.
class PlaceholderSettingsPane : public QWidget {
    Q_OBJECT
public:
    explicit PlaceholderSettingsPane(const QString& text, QWidget* parent = nullptr);
};

} // namespace velk
