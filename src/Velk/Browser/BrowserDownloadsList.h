#pragma once

#include <QPointer>
#include <QWidget>

class QToolButton;
class QVBoxLayout;

namespace velk {

class DownloadItem;
class DownloadManager;
class DownloadRow;
class DownloadsScrollArea;

// The downloads popover's content, 340 px wide: "Downloads" with "Clear" while something has
// ended, then the downloads newest first in a list that scrolls beyond 280 px. Rebuilt whenever the
// list changes; a row follows its own item. Its popover may ask it to stay lower still.
// By keys the list is one stop: the arrows move through its rows, Tab goes on to the button of the
// row the keyboard is on, then out of the list.
class BrowserDownloadsList : public QWidget {
    Q_OBJECT

public:
    static constexpr int listWidth = 340;
    static constexpr int maxListHeight = 280;
    // What screen readers call the rows.
    static constexpr auto listName = QLatin1StringView("Downloads, newest first");

    explicit BrowserDownloadsList(DownloadManager& manager, QWidget* parent = nullptr);

    QToolButton& clearButton() const { return *m_clear; }
    QList<DownloadRow*> rows() const { return m_rows; }
    // Keeps the whole list within `height` (the room its popover has on screen): the rows scroll
    // sooner where there is less.
    void fitWithin(int height);
    // Gives the keyboard to the row it was last on, the newest at first.
    void focusRows();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void showItems();
    // Only the row the keyboard is on, and its button, are Tab stops.
    void arrangeKeys();
    DownloadRow* currentRow() const;

    DownloadManager& m_manager;
    QToolButton* m_clear = nullptr;
    QWidget* m_list = nullptr;
    QVBoxLayout* m_listLayout = nullptr;
    DownloadsScrollArea* m_scroll = nullptr;
    QList<DownloadRow*> m_rows;
    QPointer<DownloadItem> m_current;
};

} // namespace velk
