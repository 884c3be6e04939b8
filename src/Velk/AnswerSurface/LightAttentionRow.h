#pragma once

#include <QWidget>

class QLabel;

namespace velk {

// What stands in for the question card when a terminal's signal asks nothing (a ping): the
// signal's description in full and "Dismiss", which only acknowledges it.
class LightAttentionRow : public QWidget {
    Q_OBJECT

public:
    explicit LightAttentionRow(const QString& description, QWidget* parent = nullptr);

Q_SIGNALS:
    void dismissRequested();

protected:
    void changeEvent(QEvent* event) override;

private:
    void applyColours();

    QLabel* m_description = nullptr;
};

} // namespace velk
