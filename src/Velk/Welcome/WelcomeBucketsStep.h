#pragma once

#include <Velk/Shell/Palette.h>

#include <QWidget>

namespace velk {

class WindowSessionModel;

// The third welcome page: the four groups the sidebar sorts tabs into, each a pill label in the
// window's theme colour beside what it holds.
class WelcomeBucketsStep : public QWidget {
    Q_OBJECT

public:
    explicit WelcomeBucketsStep(WindowSessionModel& window, QWidget* parent = nullptr);

private:
    QWidget* bucketRow(const DynamicColor& colour, const QString& name, const QString& detail);

    WindowSessionModel& m_window;
};

} // namespace velk
