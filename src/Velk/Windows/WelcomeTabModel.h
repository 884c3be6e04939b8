#pragma once

#include <QObject>
#include <QUuid>

namespace velk {

// The state of a window's onboarding tab. For now it carries only the identity the window's
// welcome tab names; the onboarding steps fill it later.
class WelcomeTabModel : public QObject {
    Q_OBJECT

public:
    explicit WelcomeTabModel(QObject* parent = nullptr)
        : QObject(parent)
    {
    }

    QUuid id() const { return m_id; }

private:
    QUuid m_id = QUuid::createUuid();
};

} // namespace velk
