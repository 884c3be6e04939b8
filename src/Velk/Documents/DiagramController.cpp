#include "DiagramController.h"

#include "FileManagerReveal.h"
#include "MarkdownController.h"

#include <Velk/Browser/BrowserAvailability.h>
#include <Velk/Browser/PageScript.h>
#include <Velk/Browser/WebEngine.h>
#include <Velk/Browser/WebPage.h>
#include <Velk/Sessions/FolderQuestion.h>
#include <Velk/Shell/EffectiveAppearance.h>
#include <Velk/Windows/WindowSessionModel.h>
#include <Velk/Windows/WindowStore.h>
#include <VelkDocuments/DocumentFile.h>
#include <VelkDocuments/FolderWatch.h>
#include <VelkDocuments/Log.h>
#include <VelkSupport/AfterFinished.h>

#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QWidget>

#include <chrono>


using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace velk {
namespace {

using documents::DocumentFile;

constexpr auto reloadDelay = 150ms;
const auto templateResource = u":/diagram/diagram-template.html"_s;

// Read when each drawing is handed over: a change of appearance shows at the next drawing.
bool isDarkAppearance()
{
    if (const EffectiveAppearance* appearance = EffectiveAppearance::shared())
        return appearance->appearance() == Appearance::dark;
    return appearanceOf(QGuiApplication::palette()) == Appearance::dark;
}

// The diagram file as read now; none when nothing is there.
std::optional<Expected<DocumentFile, QString>> readIfThere(const QString& path)
{
    if (!QFileInfo::exists(path))
        return std::nullopt;
    return DocumentFile::read(path);
}

// Files are asked about by their folder: a folder that does not answer holds every file in it.
QString folderOf(const QString& path)
{
    return QFileInfo(path).absolutePath();
}

} // namespace

DiagramController::DiagramController(TerminalSession* session, QObject* parent)
    : QObject(parent)
    , m_session(session)
    , m_reloadDebouncer(reloadDelay)
{
}

DiagramController::~DiagramController()
{
    // Nobody is told: the terminal that owns this controller is going too.
    delete m_webView.data();
}

QWidget* DiagramController::webView() const
{
    return m_webView;
}

WebPage* DiagramController::page() const
{
    return m_webView ? m_page.data() : nullptr;
}

bool DiagramController::pageStopped() const
{
    const WebPage* shown = page();
    return shown && shown->halt() == WebPage::Halt::rendererEnded;
}

void DiagramController::show(const QString& dsl)
{
    closeOtherPanes();
    stopWatching();
    makeWebView();
    setCurrentDSL(dsl);
    if (m_session)
        m_session->setDiagramSource(DiagramSource{DiagramSource::Inline{dsl}});
    render(dsl);
}

void DiagramController::open(const QUrl& fileURL)
{
    closeOtherPanes();
    stopWatching();
    makeWebView();
    if (m_session)
        m_session->setDiagramSource(DiagramSource{DiagramSource::File{fileURL}});
    loadFile(fileURL, true);
}

void DiagramController::closeOtherPanes()
{
    if (!m_session)
        return;
    WindowSessionModel* window = WindowStore::shared().windowModelFor(m_session->id());
    if (window && window->markdownController().path())
        window->markdownController().close();
}

void DiagramController::stopWatching()
{
    m_reloadDebouncer.cancel();
    ++m_loadGeneration;
    m_watchGeneration.advance();
    delete m_watch.data();
}

void DiagramController::makeWebView()
{
    if (m_webView)
        return;
    // The pane then shows why nothing is drawn.
    if (const std::optional<QString> refusal = BrowserAvailability::refusal()) {
        setRenderError(refusal);
        return;
    }
    WebEngine* engine = WebEngine::shared();
    if (!engine) {
        setRenderError(WebEngine::loadFailure());
        return;
    }
    setTemplateLoaded(false);
    WebPage* page = engine->makeBundledPage(nullptr);
    // Whatever the page leaves transparent shows the pane's own background.
    page->setBackgroundColor(Qt::transparent);
    QWidget* view = engine->makeView(*page, nullptr);
    // The page goes with its view.
    page->setParent(view);
    connect(page, &WebPage::loadFinished, this, [this, view](bool succeeded, const QString& error) {
        if (view == m_webView)
            templateFinished(succeeded, error);
    });
    // What the page drew is gone with its renderer: the text waits for the page to load again.
    connect(page, &WebPage::haltChanged, this, [this, view] {
        if (view != m_webView)
            return;
        if (pageStopped()) {
            setTemplateLoaded(false);
            if (m_currentDSL && !m_pendingDSL)
                m_pendingDSL = m_currentDSL;
        }
        Q_EMIT pageStoppedChanged();
    });
    m_page = page;
    m_webView = view;
    Q_EMIT webViewChanged();
    loadTemplate();
}

void DiagramController::loadTemplate()
{
    if (!m_webView)
        return;
    if (!QFile::exists(templateResource)) {
        qCWarning(documents::lcDocuments).noquote() << u"DiagramController: diagram-template.html not found in bundle"_s;
        return;
    }
    m_page->load(QUrl(templateURL));
}

void DiagramController::templateFinished(bool succeeded, const QString& error)
{
    if (!succeeded) {
        qCWarning(documents::lcDocuments).noquote() << u"DiagramController: template load failed: "_s + error;
        return;
    }
    setTemplateLoaded(true);
    if (std::optional<QString> pending = std::exchange(m_pendingDSL, std::nullopt))
        render(*pending);
}

void DiagramController::render(const QString& dsl)
{
    if (!m_isTemplateLoaded || !m_webView) {
        m_pendingDSL = dsl;
        if (pageStopped())
            loadTemplate();
        return;
    }
    // The page's own world, where its script defined the function; the text goes in as a string
    // literal, so nothing in it can become script. The promise is not awaited: the page shows its
    // own drawing errors.
    const QString script = u"window.renderDiagram("_s + javaScriptStringLiteral(dsl) + u", "_s
        + (isDarkAppearance() ? u"true"_s : u"false"_s) + u")"_s;
    m_page->runJavaScript(script);
    setRenderError(std::nullopt);
}

void DiagramController::reload()
{
    if (!m_webView)
        return;
    if (m_currentDSL && !m_pendingDSL)
        m_pendingDSL = m_currentDSL;
    setTemplateLoaded(false);
    loadTemplate();
}

void DiagramController::loadFile(const QUrl& fileURL, bool watch)
{
    const quint64 generation = ++m_loadGeneration;
    const quint64 watchGeneration = m_watchGeneration.current();
    const QString path = fileURL.toLocalFile();
    const QString folder = folderOf(path);
    struct Found {
        // Why the folder's watch, asked for first so that no change after the read goes unseen,
        // could not be opened.
        std::optional<int> watchFailure;
        // None when no file is there.
        std::optional<Expected<DocumentFile, QString>> file;
    };
    // The file's folder may be on a mount that stopped answering: the window never waits for it,
    // and the diagram is drawn, and followed, whenever it answers.
    FolderQuestion::askLater<Found>(
        folder, this,
        [watch, watches = m_watchGeneration, watchGeneration, folder, path] {
            Found found;
            if (watch)
                found.watchFailure = watches.open(folder, watchGeneration);
            found.file = readIfThere(path);
            return found;
        },
        [this, watch, generation, watchGeneration, fileURL](const Found& found) {
            if (watch && !found.watchFailure)
                adoptWatch(watchGeneration, fileURL);
            // A file that is not there changes nothing: the last drawing stays.
            if (generation != m_loadGeneration || !found.file)
                return;
            const Expected<DocumentFile, QString>& file = *found.file;
            if (!file) {
                setRenderError(file.error());
                return;
            }
            const QString text = QString::fromUtf8(file->utf8);
            setCurrentDSL(text);
            render(text);
        },
        [this, generation] {
            if (generation == m_loadGeneration)
                setRenderError(DocumentFile::notAnswering());
        },
        FolderQuestion::WhenStalled::askAnyway);
}

void DiagramController::adoptWatch(quint64 generation, const QUrl& fileURL)
{
    // None when the pane moved on meanwhile.
    const std::optional<int> opened = m_watchGeneration.take(generation);
    if (!opened)
        return;
    m_watch = documents::FolderWatch::adopt(*opened, this);
    connect(m_watch, &documents::FolderWatch::changed, this, [this, fileURL] {
        QPointer<DiagramController> self = this;
        m_reloadDebouncer.schedule([self, fileURL] {
            if (self)
                self->loadFile(fileURL, false);
        });
    });
}

void DiagramController::close()
{
    stopWatching();
    dropWebView();
    setCurrentDSL(std::nullopt);
    setRenderError(std::nullopt);
    setTemplateLoaded(false);
    m_pendingDSL.reset();
    if (m_session)
        m_session->setDiagramSource(std::nullopt);
}

void DiagramController::dropWebView()
{
    if (QWidget* view = m_webView.data()) {
        m_webView = nullptr;
        if (m_page)
            m_page->stop();
        delete view;
        Q_EMIT webViewChanged();
    }
}

void DiagramController::revealInFinder()
{
    const std::optional<DiagramSource> source = m_session ? m_session->diagramSource() : std::nullopt;
    if (!source)
        return;
    const auto* file = std::get_if<DiagramSource::File>(&source->kind);
    if (!file)
        return;
    const QString path = file->url.toLocalFile();
    FolderQuestion::askLater<bool>(
        folderOf(path), this, [path] { return QFileInfo::exists(path); },
        [path](bool exists) {
            if (exists)
                revealInFileManager(path);
        },
        [] {});
}

void DiagramController::setCurrentDSL(const std::optional<QString>& dsl)
{
    if (dsl == m_currentDSL)
        return;
    m_currentDSL = dsl;
    Q_EMIT currentDSLChanged();
}

void DiagramController::setRenderError(const std::optional<QString>& error)
{
    if (error == m_renderError)
        return;
    m_renderError = error;
    Q_EMIT renderErrorChanged();
}

void DiagramController::setTemplateLoaded(bool loaded)
{
    if (loaded == m_isTemplateLoaded)
        return;
    m_isTemplateLoaded = loaded;
    Q_EMIT templateLoadedChanged();
}

} // namespace velk
