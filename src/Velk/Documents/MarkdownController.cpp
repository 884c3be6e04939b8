#include "MarkdownController.h"

#include "FileManagerReveal.h"

#include <VelkDocuments/FolderWatch.h>
#include <VelkDocuments/Log.h>
#include <VelkDocuments/MarkdownDocument.h>
#include <VelkSupport/AfterFinished.h>

#include <QClipboard>
#include <QFileInfo>
#include <QGuiApplication>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>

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

ParsedFile readAndParse(const QString& path)
{
    Expected<DocumentFile, QString> file = DocumentFile::read(path);
    if (!file)
        return {unexpected(file.error()), {}};
    return {std::make_shared<const MarkdownDocument>(MarkdownDocument::parse(file->utf8)), file->stamp};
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
    reload();
    startWatching(fileURL);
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
    delete m_watch.data();
}

void MarkdownController::reload()
{
    if (!m_path)
        return;
    // Whatever load is running is superseded, also when the file has gone meanwhile: its result
    // would otherwise bring back the vanished file's text over the waiting state.
    ++m_loadGeneration;
    const QUrl url = *m_path;
    if (QFileInfo::exists(url.toLocalFile())) {
        load(url);
        return;
    }
    setBlocks({});
    setStatus(Status::waitingForCreate(url));
    m_lastSeenStamp.reset();
}

void MarkdownController::load(const QUrl& fileURL)
{
    const quint64 generation = m_loadGeneration;
    afterFinished(
        QtConcurrent::run(QThreadPool::globalInstance(), readAndParse, fileURL.toLocalFile()), this,
        [this, generation, fileURL](const ParsedFile& parsed) {
            if (generation != m_loadGeneration || m_path != fileURL)
                return;
            if (!parsed.document) {
                setBlocks({});
                setStatus(Status::readError(fileURL, parsed.document.error()));
                m_lastSeenStamp.reset();
                return;
            }
            setBlocks(documents::MarkdownRenderer::blocks(**parsed.document));
            setStatus(Status::idle());
            m_lastSeenStamp = parsed.stamp;
        });
}

void MarkdownController::startWatching(const QUrl& fileURL)
{
    const QString folder = QFileInfo(fileURL.toLocalFile()).absolutePath();
    Expected<documents::FolderWatch*, int> watch = documents::FolderWatch::start(folder, this);
    if (!watch) {
        qCWarning(documents::lcDocuments).noquote()
            << u"markdown watcher: failed to open dir "_s + folder + u": errno="_s + QString::number(watch.error());
        return;
    }
    m_watch = *watch;
    connect(m_watch, &documents::FolderWatch::changed, this, [this, fileURL] { checkForChange(fileURL); });
}

void MarkdownController::checkForChange(const QUrl& fileURL)
{
    const std::optional<FileStamp> stamp = DocumentFile::stampOf(fileURL.toLocalFile());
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
}

void MarkdownController::revealInFinder() const
{
    if (!m_path)
        return;
    const QString filePath = m_path->toLocalFile();
    if (QFileInfo::exists(filePath))
        revealInFileManager(filePath);
}

bool MarkdownController::copySource() const
{
    if (!m_path)
        return false;
    const Expected<DocumentFile, QString> file = DocumentFile::read(m_path->toLocalFile());
    if (!file || file->utf8.isEmpty())
        return false;
    QGuiApplication::clipboard()->setText(QString::fromUtf8(file->utf8));
    return true;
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
