#pragma once

#include <Velk/Browser/WebPage.h>

#include <QPointer>

class QWebEnginePage;
class QWebEngineProfile;

namespace velk {

// A page of the engine behind the application's WebPage. With a profile of its own, the profile
// goes after the page. GUI thread.
class EngineWebPage : public WebPage {
    Q_OBJECT

public:
    // `ownProfile`, when given, is this page's alone.
    EngineWebPage(QWebEngineProfile* ownProfile, QObject* parent);
    ~EngineWebPage() override;

    // Called once, right after construction: the engine's page on the profile this page goes with.
    void setEnginePage(QWebEnginePage* page);
    QWebEnginePage& enginePage() const;
    using WebPage::recordConsoleError;

    void load(const QUrl& url) override;
    QUrl url() const override;
    QString title() const override;
    bool isLoading() const override;
    void stop() override;
    void reload() override;
    bool canGoBack() const override;
    bool canGoForward() const override;
    void back() override;
    void forward() override;
    bool hasHistory() const override;
    QUrl currentHistoryURL() const override;
    double zoomFactor() const override;
    void setBackgroundColor(const QColor& color) override;
    void runJavaScript(const QString& source, std::function<void(const QVariant&)> done) override;

private:
    // A page that does not answer has a renderer busy with a script of its own, which would hold the
    // next document of the same site too: it is ended, and `next` runs once the engine knows, on a
    // new renderer. False, with nothing done, for a page that answers.
    bool replaceBusyRendererThen(std::function<void()> next);
    // Ends the renderer and runs `next` once the engine knows; false when there is none to end.
    bool restartRendererThen(std::function<void()> next);
    // Runs `go`, a navigation, on a renderer that takes it: a new one when the page does not answer,
    // at once or a few seconds later.
    void navigate(std::function<void()> go);
    // A renderer that follows one that ended draws the engine's white until the page's background
    // colour is given again, and the engine passes on only a change of it.
    void restoreBackgroundColor();

    QWebEnginePage* m_page = nullptr;
    std::function<void()> m_afterRendererEnds;
    quint64 m_navigations = 0;
    // A renderer ended and the one after it has not finished a load yet.
    bool m_rendererEnded = false;
    QPointer<QWebEngineProfile> m_ownProfile;
};

} // namespace velk
