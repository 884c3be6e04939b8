#pragma once

#include <QString>
#include <QUrl>
#include <QWidget>

#include <optional>

class QLabel;

namespace velk {

// An author as the Changes screens show one: an 18 px round avatar (the image once it has loaded,
// the login's initial without an image address, nothing without either) and the login, or "Unknown".
class AuthorRow : public QWidget {
    Q_OBJECT
public:
    AuthorRow(const std::optional<QString>& login, const std::optional<QUrl>& avatarURL, QWidget* parent = nullptr);

    QLabel& loginLabel() const { return *m_login; }

private:
    QLabel* m_login = nullptr;
};

} // namespace velk
