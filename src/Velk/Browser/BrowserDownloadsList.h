#pragma once

#include <QWidget>

class QToolButton;
class QVBoxLayout;

namespace velk {

class DownloadManager;
class DownloadRow;
class DownloadsScrollArea;

// The downloads popover's content, 340 px wide: "Downloads" with "Clear" while something has
// ended, then the downloads newest first in a list that scrolls beyond 280 px. Rebuilt whenever the
// list changes; a row follows its own item. Its popover may ask it to stay lower still.
class BrowserDownloadsList : public QWidget {
    Q_OBJECT

public:
    static constexpr int listWidth = 340;
    static constexpr int maxListHeight = 280;

    explicit BrowserDownloadsList(DownloadManager& manager, QWidget* parent = nullptr);

    QToolButton& clearButton() const { return *m_clear; }
    QList<DownloadRow*> rows() const { return m_rows; }
    // Keeps the whole list within `height` (the room its popover has on screen): the rows scroll
    // sooner where there is less.
    void fitWithin(int height);

private:
    void showItems();

    DownloadManager& m_manager;
    QToolButton* m_clear = nullptr;
    QWidget* m_list = nullptr;
    QVBoxLayout* m_listLayout = nullptr;
    DownloadsScrollArea* m_scroll = nullptr;
    QList<DownloadRow*> m_rows;
};

} // namespace velk
