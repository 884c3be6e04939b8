#pragma once

#include <QString>
#include <QUrl>
#include <QWidget>

#include <optional>

namespace velk {

// An author's 18 px round avatar: the image once it has loaded (a plain circle until then and after a
// failure), else the login's initial; an empty circle for an empty login.
class AuthorAvatar : public QWidget {
    Q_OBJECT
public:
    static constexpr int side = 18;

    AuthorAvatar(const std::optional<QString>& login, const std::optional<QUrl>& avatarURL, QWidget* parent = nullptr);

    QSize sizeHint() const override { return QSize(side, side); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::optional<QString> m_login;
    std::optional<QUrl> m_url;
};

} // namespace velk
