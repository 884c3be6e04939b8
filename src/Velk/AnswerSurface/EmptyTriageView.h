#pragma once

#include <QWidget>

class QLabel;

namespace velk {

class WindowSessionModel;

// The triage view of a window without a single terminal: says so, names the key that starts one,
// and starts one in the home folder with "New Terminal". The view itself takes the keyboard, where
// typed keys do nothing.
class EmptyTriageView : public QWidget {
    Q_OBJECT

public:
    explicit EmptyTriageView(WindowSessionModel& windowModel, QWidget* parent = nullptr);

protected:
    void changeEvent(QEvent* event) override;

private:
    void applyColours();

    QLabel* m_title = nullptr;
    QLabel* m_hint = nullptr;
};

} // namespace velk
