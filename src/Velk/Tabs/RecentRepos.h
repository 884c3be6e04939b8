#pragma once

#include <QList>
#include <QString>

#include <functional>
#include <optional>

namespace velk {

// The folders the user recently worked in with Claude Code, found from the per-project folders it
// keeps under ~/.claude/projects (each named after the project's absolute path with "-" for "/"),
// newest first by the modification date of the project folder. Reads folder listings and file
// attributes only; any thread. A name can cost up to 32,768 existence checks, so the menus load
// this off the GUI thread (RecentReposCache).
class RecentRepos {
public:
    struct Entry {
        QString path;
        // The last path component; "/" for the root folder.
        QString name;

        friend bool operator==(const Entry&, const Entry&) = default;
    };

    using DirectoryExists = std::function<bool(const QString& path)>;

    static constexpr int maxParts = 16;

    RecentRepos() = delete;

    // Up to `limit` entries of the projects folder in the home folder; empty when it cannot be read.
    static QList<Entry> load(int limit);
    static QList<Entry> load(const QString& projectsFolder, int limit);
    // The existing directory a project folder name stands for, trying the readings with the most
    // slashes first; none when no reading exists or the name has more than 16 parts.
    static std::optional<QString> decodeProjectFolderName(const QString& name, const DirectoryExists& exists);
    static QString projectsFolder();
};

} // namespace velk
