#pragma once

#include <QWidget>

namespace velk {

// A contributor's initials on a small filled circle.
class InitialsAvatar : public QWidget {
    Q_OBJECT
public:
    explicit InitialsAvatar(QString initials, QWidget* parent = nullptr);

    const QString& initials() const { return m_initials; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_initials;
};

} // namespace velk
