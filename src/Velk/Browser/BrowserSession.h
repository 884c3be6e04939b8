#pragma once

#include <VelkSync/TabTint.h>

#include <QObject>
#include <QUrl>
#include <QUuid>

#include <memory>
#include <optional>

namespace velk {

class BrowserController;

// One browser tab or right-hand pane: its identity, title and decoration, and its controller,
// whose page it follows. A standalone tab owns its controller; a pane session belongs to its
// terminal's pane controller. Each setter emits its signal only on a real change. GUI thread.
class BrowserSession : public QObject {
    Q_OBJECT

public:
    BrowserSession(const QUuid& id, BrowserController* controller, QObject* parent = nullptr);

    // A standalone tab with a controller of its own and no terminal.
    static std::unique_ptr<BrowserSession> makeStandalone(const QUuid& id);

    QUuid id() const { return m_id; }
    BrowserController* controller() const { return m_controller; }

    QString title() const { return m_title; }
    void setTitle(const QString& title);
    std::optional<QString> customTitle() const { return m_customTitle; }
    void setCustomTitle(const std::optional<QString>& title);
    std::optional<QUrl> url() const { return m_url; }
    void setUrl(const std::optional<QUrl>& url);
    std::optional<QString> iconSymbolName() const { return m_iconSymbolName; }
    void setIconSymbolName(const std::optional<QString>& symbolName);
    std::optional<sync::TabTint> tintColorID() const { return m_tintColorID; }
    void setTintColorID(std::optional<sync::TabTint> tint);

Q_SIGNALS:
    void titleChanged();
    void customTitleChanged();
    void urlChanged();
    void iconSymbolNameChanged();
    void tintColorIDChanged();

private:
    QUuid m_id;
    BrowserController* m_controller;
    QString m_title = QStringLiteral("New Tab");
    std::optional<QString> m_customTitle;
    std::optional<QUrl> m_url;
    std::optional<QString> m_iconSymbolName;
    std::optional<sync::TabTint> m_tintColorID;
};

} // namespace velk
