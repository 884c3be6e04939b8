#pragma once

class QObject;
class QWebEngineProfile;

namespace velk {

// The web profiles behind browser panes and tabs. Every download of any profile goes to the
// shared download list. GUI thread.
namespace BrowserProfiles {

// The one persistent profile of the process: every pane and tab that is not private shares its
// cookies, storage and logins. Made on first use, kept until the application goes.
QWebEngineProfile& shared();

// A new off-the-record profile for one private view; nothing it holds reaches the disk. The
// caller deletes it after the pages that use it.
QWebEngineProfile* makePrivate(QObject* parent = nullptr);

} // namespace BrowserProfiles

} // namespace velk
