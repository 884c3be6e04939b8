#pragma once

#include "NotificationsDrawerModel.h"

#include <QWidget>

#include <chrono>

class QAbstractButton;
class QLabel;
class QStackedLayout;
class QVBoxLayout;

namespace velk {

class NotificationRow;
class NotificationsStore;

// The notifications panel (380 × 460): a header with "Mark all read" while anything is unread, then a
// spinner, the error block, the list grouped by day, the empty state or the note that the key was
// rejected, whichever the store's state calls for. While on screen it loads and then reloads every 30 s; it stops when hidden.
class NotificationsDrawer : public QWidget {
    Q_OBJECT
public:
    static constexpr QSize fixedSize{380, 460};
    static constexpr std::chrono::seconds pollInterval{30};

    explicit NotificationsDrawer(NotificationsStore& store, QWidget* parent = nullptr);

    NotificationsDrawerModel::Content content() const { return m_content; }
    QAbstractButton* markAllReadButton() const { return m_markAllRead; }
    QList<NotificationRow*> rows() const;
    // The section titles shown, in order.
    QStringList sectionTitles() const;

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void refresh();
    void rebuildList();

    NotificationsStore& m_store;
    NotificationsDrawerModel::Content m_content = NotificationsDrawerModel::Content::empty;
    QAbstractButton* m_markAllRead = nullptr;
    QStackedLayout* m_stack = nullptr;
    QWidget* m_loadingPage = nullptr;
    QWidget* m_errorPage = nullptr;
    QLabel* m_errorText = nullptr;
    QWidget* m_listPage = nullptr;
    QWidget* m_listContent = nullptr;
    QVBoxLayout* m_listLayout = nullptr;
    QWidget* m_emptyPage = nullptr;
    QWidget* m_keyRejectedPage = nullptr;
    QStringList m_sectionTitles;
};

} // namespace velk
