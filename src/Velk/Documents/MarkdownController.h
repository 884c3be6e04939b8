#pragma once

#include <VelkDocuments/DocumentFile.h>
#include <VelkDocuments/MarkdownRenderer.h>
#include <VelkDocuments/WatchGeneration.h>
#include <VelkSupport/Debouncer.h>

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>

#include <functional>
#include <optional>

namespace velk {

namespace documents {
class FolderWatch;
}

// The model of a window's Markdown pane: one Markdown file on disk, read and parsed off the GUI
// thread, rendered into blocks, and followed by watching its folder. Every folder event compares
// the file with the version last read; a changed, vanished or newly created file, or one whose
// last read failed, is read again 150 ms after the last event of a burst. Owned by its window's
// model. GUI thread; signals fire only on a real change.
class MarkdownController : public QObject {
    Q_OBJECT

public:
    using Block = documents::MarkdownRenderer::Block;

    // What the pane shows besides the blocks.
    struct Status {
        enum class Kind { idle, waitingForCreate, readError };

        Kind kind = Kind::idle;
        // waitingForCreate and readError: the file that was open when the status was set.
        QUrl url;
        // readError: why the file could not be read.
        QString message;

        static Status idle() { return {}; }
        static Status waitingForCreate(const QUrl& url) { return {Kind::waitingForCreate, url, {}}; }
        static Status readError(const QUrl& url, const QString& message) { return {Kind::readError, url, message}; }

        friend bool operator==(const Status&, const Status&) = default;
    };

    explicit MarkdownController(QObject* parent = nullptr);
    ~MarkdownController() override;

    const QList<Block>& blocks() const { return m_blocks; }
    // The open file; none while the pane is closed.
    const std::optional<QUrl>& path() const { return m_path; }
    // The title shown instead of the file's path.
    const std::optional<QString>& displayName() const { return m_displayName; }
    const Status& status() const { return m_status; }

    // Run first by every open, to close the other side panes of the window.
    void setCloseOtherPanes(std::function<void()> closeOtherPanes) { m_closeOtherPanes = std::move(closeOtherPanes); }

    // Shows the file at `fileURL` (which need not exist yet) and follows it. Returns before the
    // file has been read.
    void open(const QUrl& fileURL, const std::optional<QString>& displayName = std::nullopt);
    void close();
    // Reads the open file again, or records that it is missing.
    void reload();
    // Shows the open file selected in the file manager, when it exists. Returns before the file
    // has been looked at.
    void revealInFinder();
    // Puts the open file's text, read now off the GUI thread, on the clipboard and then runs
    // `copied`. Changes nothing, and runs nothing, when no file is open, it cannot be read or it
    // is empty.
    void copySource(std::function<void()> copied = {});

Q_SIGNALS:
    void blocksChanged();
    void pathChanged();
    void displayNameChanged();
    void statusChanged();

private:
    void stopWatching();
    // Reads the file off the GUI thread, first starting the watch on its folder when `watch`.
    void load(const QUrl& fileURL, bool watch);
    // Takes the watch opened for `generation`, unless it failed.
    void adoptWatch(std::optional<int> failure, quint64 generation, const QUrl& fileURL, const QString& folder);
    void checkForChange(const QUrl& fileURL);
    void showNotAnswering(const QUrl& fileURL);
    void setBlocks(QList<Block> blocks);
    void setPath(const std::optional<QUrl>& path);
    void setDisplayName(const std::optional<QString>& displayName);
    void setStatus(const Status& status);

    QList<Block> m_blocks;
    std::optional<QUrl> m_path;
    std::optional<QString> m_displayName;
    Status m_status;
    std::function<void()> m_closeOtherPanes;
    QPointer<documents::FolderWatch> m_watch;
    Debouncer m_reloadDebouncer;
    // Moves with every reload, close and open: a load that finds it moved applies nothing.
    quint64 m_loadGeneration = 0;
    // Moves with every close and open: a watch that comes after it moved is dropped.
    documents::WatchGeneration m_watchGeneration;
    // The version of the file the last load read; none after a failed read or a vanished file.
    std::optional<documents::FileStamp> m_lastSeenStamp;
};

} // namespace velk
