#include "MarkdownController.h"

#include "FileManagerReveal.h"

#include <Velk/Sessions/FolderQuestion.h>

#include <VelkDocuments/FolderWatch.h>
#include <VelkDocuments/Log.h>
#include <VelkDocuments/MarkdownDocument.h>
#include <VelkSupport/AfterFinished.h>

#include <QClipboard>
#include <QFileInfo>
#include <QGuiApplication>

#include <chrono>
#include <memory>


using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace velk {
namespace {

using documents::DocumentFile;
using documents::FileStamp;
using documents::MarkdownDocument;

constexpr auto reloadDelay = 150ms;

struct ParsedFile {
    Expected<std::shared_ptr<const MarkdownDocument>, QString> document;
    FileStamp stamp;
};

// The file as read now; none when nothing is there.
std::optional<ParsedFile> readAndParse(const QString& path)
{
    if (!QFileInfo::exists(path))
        return std::nullopt;
    Expected<DocumentFile, QString> file = DocumentFile::read(path);
    if (!file)
        return ParsedFile{unexpected(file.error()), {}};
    return ParsedFile{std::make_shared<const MarkdownDocument>(MarkdownDocument::parse(file->utf8)), file->stamp};
}

// Files are asked about by their folder: a folder that does not answer holds every file in it.
QString folderOf(const QString& path)
{
    return QFileInfo(path).absolutePath();
}

} // namespace

MarkdownController::MarkdownController(QObject* parent)
    : QObject(parent)
    , m_reloadDebouncer(reloadDelay)
{
}

MarkdownController::~MarkdownController() = default;

void MarkdownController::open(const QUrl& fileURL, const std::optional<QString>& displayName)
{
    if (m_closeOtherPanes)
        m_closeOtherPanes();
    stopWatching();
    setPath(fileURL);
    setDisplayName(displayName);
    load(fileURL, true);
}

void MarkdownController::close()
{
    stopWatching();
    setPath(std::nullopt);
    setDisplayName(std::nullopt);
    setBlocks({});
    setStatus(Status::idle());
}

void MarkdownController::stopWatching()
{
    m_reloadDebouncer.cancel();
    ++m_loadGeneration;
    m_watchGeneration.advance();
    delete m_watch.data();
}

void MarkdownController::reload()
{
    if (m_path)
        load(*m_path, false);
}

void MarkdownController::load(const QUrl& url, bool watch)
{
    // Whatever load is running is superseded, also when the file has gone meanwhile: its result
    // would otherwise bring back the vanished file's text over the waiting state.
    const quint64 generation = ++m_loadGeneration;
    const quint64 watchGeneration = m_watchGeneration.current();
    const QString file = url.toLocalFile();
    const QString folder = folderOf(file);
    struct Found {
        // Why the folder's watch, asked for first so that no change after the read goes unseen,
        // could not be opened.
        std::optional<int> watchFailure;
        std::optional<ParsedFile> parsed;
    };
    // The file's folder may be on a mount that stopped answering: the window never waits for it,
    // and the file is shown, and followed, whenever it answers.
    FolderQuestion::askLater<Found>(
        folder, this,
        [watch, watches = m_watchGeneration, watchGeneration, folder, file] {
            Found found;
            if (watch)
                found.watchFailure = watches.open(folder, watchGeneration);
            found.parsed = readAndParse(file);
            return found;
        },
        [this, watch, generation, watchGeneration, url, folder](const Found& found) {
            if (watch)
                adoptWatch(found.watchFailure, watchGeneration, url, folder);
            if (generation != m_loadGeneration || m_path != url)
                return;
            const std::optional<ParsedFile>& parsed = found.parsed;
            if (!parsed) {
                setBlocks({});
                setStatus(Status::waitingForCreate(url));
                m_lastSeenStamp.reset();
                return;
            }
            if (!parsed->document) {
                setBlocks({});
                setStatus(Status::readError(url, parsed->document.error()));
                m_lastSeenStamp.reset();
                return;
            }
            setBlocks(documents::MarkdownRenderer::blocks(**parsed->document));
            setStatus(Status::idle());
            m_lastSeenStamp = parsed->stamp;
        },
        [this, generation, url] {
            if (generation == m_loadGeneration && m_path == url)
                showNotAnswering(url);
        },
        FolderQuestion::WhenStalled::askAnyway);
}

void MarkdownController::showNotAnswering(const QUrl& fileURL)
{
    setBlocks({});
    setStatus(Status::readError(fileURL, DocumentFile::notAnswering()));
    m_lastSeenStamp.reset();
}

void MarkdownController::adoptWatch(std::optional<int> failure, quint64 generation, const QUrl& fileURL,
                                    const QString& folder)
{
    if (failure) {
        qCWarning(documents::lcDocuments).noquote()
            << u"markdown watcher: failed to open dir "_s + folder + u": errno="_s + QString::number(*failure);
        return;
    }
    // None when the pane moved on meanwhile.
    const std::optional<int> opened = m_watchGeneration.take(generation);
    if (!opened)
        return;
    m_watch = documents::FolderWatch::adopt(*opened, this);
    connect(m_watch, &documents::FolderWatch::changed, this, [this, fileURL] { checkForChange(fileURL); });
}

void MarkdownController::checkForChange(const QUrl& fileURL)
{
    const QString file = fileURL.toLocalFile();
    const quint64 generation = m_watchGeneration.current();
    const auto current = [this, generation, fileURL] { return generation == m_watchGeneration.current() && m_path == fileURL; };
    FolderQuestion::askLater<std::optional<FileStamp>>(
        folderOf(file), this, [file] { return DocumentFile::stampOf(file); },
        [this, current, fileURL](const std::optional<FileStamp>& stamp) {
            if (!current())
                return;
            bool reloadNeeded = false;
            if (!stamp) {
                if (m_status == Status::waitingForCreate(fileURL))
                    return;
                m_lastSeenStamp.reset();
                reloadNeeded = true;
            } else {
                reloadNeeded = stamp != m_lastSeenStamp || m_status.kind != Status::Kind::idle;
            }
            if (!reloadNeeded)
                return;
            QPointer<MarkdownController> self = this;
            m_reloadDebouncer.schedule([self] {
                if (self)
                    self->reload();
            });
        },
        [this, current, fileURL] {
            if (current())
                showNotAnswering(fileURL);
        });
}

void MarkdownController::revealInFinder()
{
    if (!m_path)
        return;
    const QString filePath = m_path->toLocalFile();
    FolderQuestion::askLater<bool>(
        folderOf(filePath), this, [filePath] { return QFileInfo::exists(filePath); },
        [filePath](bool exists) {
            if (exists)
                revealInFileManager(filePath);
        },
        [] {});
}

void MarkdownController::copySource(std::function<void()> copied)
{
    if (!m_path)
        return;
    const QString filePath = m_path->toLocalFile();
    FolderQuestion::askLater<Expected<DocumentFile, QString>>(
        folderOf(filePath), this, [filePath] { return DocumentFile::read(filePath); },
        [copied = std::move(copied)](const Expected<DocumentFile, QString>& file) {
            if (!file || file->utf8.isEmpty())
                return;
            QGuiApplication::clipboard()->setText(QString::fromUtf8(file->utf8));
            if (copied)
                copied();
        },
        [] {});
}

void MarkdownController::setBlocks(QList<Block> blocks)
{
    if (blocks == m_blocks)
        return;
    m_blocks = std::move(blocks);
    Q_EMIT blocksChanged();
}

void MarkdownController::setPath(const std::optional<QUrl>& path)
{
    if (path == m_path)
        return;
    m_path = path;
    Q_EMIT pathChanged();
}

void MarkdownController::setDisplayName(const std::optional<QString>& displayName)
{
    if (displayName == m_displayName)
        return;
    m_displayName = displayName;
    Q_EMIT displayNameChanged();
}

void MarkdownController::setStatus(const Status& status)
{
    if (status == m_status)
        return;
    m_status = status;
    Q_EMIT statusChanged();
}

} // namespace velk
