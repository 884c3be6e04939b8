#pragma once

#include <QString>
#include <QWidget>

#include <optional>

class QVBoxLayout;

namespace velk {

class WindowSessionModel;

// The head of every welcome page: the application's icon or a symbol in the window's theme colour,
// a large title and a centred subtitle that wraps within 430 px and is never cut.
class WelcomeStepHeader : public QWidget {
    Q_OBJECT

public:
    struct Texts {
        QString title;
        QString subtitle;
        std::optional<QString> symbol;
        bool showsAppIcon = false;
    };

    WelcomeStepHeader(WindowSessionModel& window, const Texts& texts, QWidget* parent = nullptr);

    // A page's column, its header on top; the page adds its own content below.
    static QVBoxLayout* stepColumn(QWidget& step, WindowSessionModel& window, const Texts& texts);
};

} // namespace velk
