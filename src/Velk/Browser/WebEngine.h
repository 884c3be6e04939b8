#pragma once

#include <QString>

#include <functional>
#include <optional>

class QObject;
class QWidget;

namespace velk {

class WebDownload;
class WebPage;

// The web engine, from a library of its own that is loaded when the first page is made: a window
// without a page never pays for loading it (about half of a launch, and a third of the memory of an
// idle window). GUI thread.
class WebEngine {
public:
    enum class Profile {
        // The one persistent profile of the process: every page that is not private shares its
        // cookies, storage and logins.
        shared,
        // An off-the-record profile of the page's own, which goes with the page; nothing it holds
        // reaches the disk.
        fresh,
    };
    // Every download of any profile is handed here.
    using DownloadHandler = std::function<void(WebDownload*)>;

    virtual ~WebEngine() = default;

    virtual WebPage* makePage(Profile profile, QObject* parent) = 0;
    // A page for a document the application brings (qrc: addresses), which a web page may not load,
    // on a fresh profile.
    virtual WebPage* makeBundledPage(QObject* parent) = 0;
    // A view that shows `page`. Deleting the view leaves the page to its owner, unless the page is
    // the view's child.
    virtual QWidget* makeView(WebPage& page, QWidget* parent) = 0;
    // Where every profile places a download before the handler chooses its file. The engine looks
    // there on the GUI thread as each download starts, so it must be a folder that always answers.
    virtual void setDownloadFolder(const QString& folder) = 0;

    // Loads the engine's library on first use; null when it cannot be loaded, for the reason in
    // loadFailure().
    static WebEngine* shared();
    static std::optional<QString> loadFailure();
};

} // namespace velk
