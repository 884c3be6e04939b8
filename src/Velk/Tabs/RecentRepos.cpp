/*
 * Lists the projects folder, turns each subfolder's name back into the path of an existing
 * directory, and sorts the results by date. A hyphen in a name may stand for a slash or for
 * itself, so the readings are tried in turn until one matches. No state is kept between calls.
 */
#include "RecentRepos.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QHash>

#include <algorithm>
#include <bit>
#include <limits>
#include <numeric>

using namespace Qt::StringLiterals;

namespace velk {

namespace {

bool isDirectory(const QString& path)
{
    return QFileInfo(path).isDir();
}

// Masks of n - 1 gap bits, most set bits first, equal counts in ascending order.
QList<quint32> masksMostSlashesFirst(int gaps)
{
    // Starting in ascending order lets the stable sort keep ties that way: two gaps give the masks
    // 3, 1, 2, 0.
    QList<quint32> masks(qsizetype(1) << gaps);
    std::iota(masks.begin(), masks.end(), quint32(0));
    std::stable_sort(masks.begin(), masks.end(),
                     [](quint32 a, quint32 b) { return std::popcount(a) > std::popcount(b); });
    return masks;
}

// A set bit starts a new segment at that gap and a clear bit keeps the hyphen: the parts home, my
// and app with mask 1 give /home/my-app.
QString candidatePath(const QStringList& parts, quint32 mask)
{
    QStringList segments{parts.first()};
    for (qsizetype part = 1; part < parts.size(); ++part) {
        if (mask & (quint32(1) << (part - 1)))
            segments.append(parts.at(part));
        else
            segments.last() += u'-' + parts.at(part);
    }
    return u'/' + segments.join(u'/');
}

QString lastComponent(const QString& path)
{
    const QString name = QFileInfo(path).fileName();
    return name.isEmpty() ? u"/"_s : name;
}

} // namespace

QString RecentRepos::projectsFolder()
{
    return QDir::homePath() + u"/.claude/projects"_s;
}

QList<RecentRepos::Entry> RecentRepos::load(int limit)
{
    return load(projectsFolder(), limit);
}

QList<RecentRepos::Entry> RecentRepos::load(const QString& projectsFolder, int limit)
{
    const QDir folder(projectsFolder);
    if (limit <= 0 || !folder.exists())
        return {};
    struct Dated {
        QString path;
        qint64 date;
    };
    QList<Dated> pairs;
    QHash<QString, qsizetype> indexOfPath;
    const QStringList names = folder.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                                               QDir::NoSort);
    for (const QString& name : names) {
        const QFileInfo candidate(folder.filePath(name));
        if (!candidate.isDir())
            continue;
        const auto path = decodeProjectFolderName(name, isDirectory);
        if (!path)
            continue;
        // Unreadable dates sort last.
        const QDateTime modified = candidate.lastModified();
        const qint64 date = modified.isValid() ? modified.toMSecsSinceEpoch() : std::numeric_limits<qint64>::min();
        // Two names can decode to one path, such as the same name with and without its leading
        // hyphen. The path is then listed once, with the later date.
        if (const auto known = indexOfPath.constFind(*path); known != indexOfPath.constEnd()) {
            if (pairs[*known].date < date)
                pairs[*known].date = date;
            continue;
        }
        indexOfPath.insert(*path, pairs.size());
        pairs.append({*path, date});
    }
    std::stable_sort(pairs.begin(), pairs.end(), [](const Dated& a, const Dated& b) { return a.date > b.date; });
    QList<Entry> entries;
    for (const Dated& pair : pairs.first(std::min<qsizetype>(limit, pairs.size())))
        entries.append({pair.path, lastComponent(pair.path)});
    return entries;
}

std::optional<QString> RecentRepos::decodeProjectFolderName(const QString& name, const DirectoryExists& exists)
{
    const QString rest = name.startsWith(u'-') ? name.mid(1) : name;
    // Empty parts are kept so that doubled hyphens survive: a--b can still be read as /a/-b.
    const QStringList parts = rest.split(u'-', Qt::KeepEmptyParts);
    // Checked before the masks are built, since their number doubles with each further part.
    if (parts.isEmpty() || parts.size() > maxParts)
        return std::nullopt;
    for (quint32 mask : masksMostSlashesFirst(int(parts.size() - 1))) {
        QString candidate = candidatePath(parts, mask);
        if (exists(candidate))
            return candidate;
    }
    return std::nullopt;
}

} // namespace velk
