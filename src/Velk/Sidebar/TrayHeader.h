#pragma once

#include <Velk/Shell/AccessibleChoice.h>

#include <QAbstractButton>

namespace velk {

class EasedValue;

// The background tray's header line: a chevron (right when collapsed, down when expanded),
// "Background", and the number of terminals in a small capsule. The whole line takes clicks.
// Screen readers hear a button that is expanded or collapsed with the tray.
class TrayHeader : public QAbstractButton, public AccessibleChoice {
    Q_OBJECT

public:
    explicit TrayHeader(QWidget* parent = nullptr);

    void setCount(int count);
    int count() const { return m_count; }
    // The chevron turns over 0.15 s when animated, else at once.
    void setExpanded(bool expanded, bool animated = false);
    const EasedValue& chevronTurn() const { return *m_turn; }
    bool expanded() const { return m_expanded; }

    Kind choiceKind() const override { return Kind::disclosure; }
    bool isChosen() const override { return m_expanded; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int m_count = 0;
    bool m_expanded = false;
    EasedValue* m_turn = nullptr;
};

} // namespace velk
