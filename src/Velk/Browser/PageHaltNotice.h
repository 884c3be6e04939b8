#pragma once

#include <QWidget>

class QLabel;

namespace velk {

class GlassButton;

// Said in a page's place when the page halted: what happened, what it means, and a Reload button.
// The surface decides the texts and what Reload does.
class PageHaltNotice : public QWidget {
    Q_OBJECT

public:
    explicit PageHaltNotice(QWidget* parent = nullptr);

    void setTexts(const QString& title, const QString& detail);
    QLabel& titleLabel() const { return *m_title; }
    QLabel& detailLabel() const { return *m_detail; }
    GlassButton& reloadButton() const { return *m_reload; }

Q_SIGNALS:
    void reloadRequested();

protected:
    void changeEvent(QEvent* event) override;

private:
    void showColours();

    QLabel* m_title = nullptr;
    QLabel* m_detail = nullptr;
    GlassButton* m_reload = nullptr;
};

} // namespace velk
