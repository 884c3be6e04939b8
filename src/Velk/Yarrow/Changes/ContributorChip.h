#pragma once

#include <Velk/Shell/AccessibleChoice.h>

#include <QAbstractButton>
#include <QString>
#include <QUrl>

#include <optional>

namespace velk {

// One contributor of the filters bar: the author's avatar and login with their number of pull
// requests, on a filled capsule while that author is the filter.
class ContributorChip : public QAbstractButton, public AccessibleChoice {
    Q_OBJECT
public:
    ContributorChip(const QString& login, const std::optional<QUrl>& avatar, qint64 count, bool selected,
                    QWidget* parent = nullptr);

    const QString& login() const { return m_login; }
    bool selected() const { return m_selected; }
    Kind choiceKind() const override { return Kind::option; }
    bool isChosen() const override { return m_selected; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_login;
    bool m_selected = false;
};

} // namespace velk
