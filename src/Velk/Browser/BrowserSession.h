#pragma once

#include <VelkSync/TabTint.h>

#include <QObject>
#include <QUrl>
#include <QUuid>

#include <optional>

namespace velk {

class BrowserController;

// One browser tab or right-hand pane: its identity, title and decoration, and its controller.
// GUI thread.
class BrowserSession : public QObject {
    Q_OBJECT

public:
    BrowserSession(const QUuid& id, BrowserController* controller, QObject* parent = nullptr)
        : QObject(parent)
        , m_id(id)
        , m_controller(controller)
    {
    }

    QUuid id() const { return m_id; }
    BrowserController* controller() const { return m_controller; }

    QString title = QStringLiteral("New Tab");
    std::optional<QString> customTitle;
    std::optional<QUrl> url;
    std::optional<QString> iconSymbolName;
    std::optional<sync::TabTint> tintColorID;

private:
    QUuid m_id;
    BrowserController* m_controller;
};

} // namespace velk
