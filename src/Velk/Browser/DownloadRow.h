#pragma once

#include <QPointer>
#include <QWidget>

class QLabel;
class QProgressBar;
class QToolButton;

namespace velk {

class DownloadItem;
class DownloadManager;
class MiddleElidedLabel;

// One download in the downloads popover: the phase's icon, the file name cut in the middle, a
// progress bar once the size is known, the status line, and a button to cancel a running download
// or show a finished one in the file manager. A click on a finished download opens it, as do Return
// and Space while the keyboard is on the row. Follows every change of its item.
class DownloadRow : public QWidget {
    Q_OBJECT

public:
    DownloadRow(DownloadManager& manager, DownloadItem& item, QWidget* parent = nullptr);

    DownloadItem* item() const { return m_item; }
    MiddleElidedLabel& nameLabel() const { return *m_name; }
    QProgressBar& progressBar() const { return *m_progress; }
    QLabel& statusLabel() const { return *m_status; }
    QToolButton& actionButton() const { return *m_action; }
    // What the trailing button does: cancel, or show in the file manager.
    void runAction();
    // What a click on the row does.
    void open();

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void showState();

    DownloadManager& m_manager;
    QPointer<DownloadItem> m_item;
    bool m_hovering = false;
    QLabel* m_icon = nullptr;
    MiddleElidedLabel* m_name = nullptr;
    QProgressBar* m_progress = nullptr;
    QLabel* m_status = nullptr;
    QToolButton* m_action = nullptr;
};

} // namespace velk
