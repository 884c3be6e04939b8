/*
 * Keeps Velk's files for shells and agents up to date on disk by comparing the wanted text with
 * what is there and writing only on a difference. The text functions supply the content, from the
 * application's resources or from literals, and the install functions read the present file and
 * replace it atomically. The settings file is handled differently because the user owns it: it is
 * parsed, one array in it is changed, and the whole object is written back. Nothing is cached
 * between calls, so each call works out its folders and looks at the disk again.
 */
#include "AgentIntegrationInstaller.h"

#include "AtomicFile.h"
#include "Log.h"
#include "RunFolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStringDecoder>

using namespace Qt::StringLiterals;

namespace velk {

namespace {

constexpr QFileDevice::Permissions executablePermissions = QFileDevice::ReadOwner | QFileDevice::WriteOwner
    | QFileDevice::ExeOwner | QFileDevice::ReadGroup | QFileDevice::ExeGroup | QFileDevice::ReadOther
    | QFileDevice::ExeOther;

// With ZDOTDIR set to the shim folder, zsh looks for these files there and not in the user's
// folder, so each one needs a forwarding file.
const QStringList zshStartFiles{u".zshenv"_s, u".zprofile"_s, u".zlogin"_s, u".zshrc"_s};

QString resourceText(const QString& path)
{
    QFile file(path);
    // qFatal() ends the process, so callers need no failure path and can take the returned text as
    // the whole resource.
    if (!file.open(QIODevice::ReadOnly))
        qFatal("the application's resource %s is missing", qPrintable(path));
    return QString::fromUtf8(file.readAll());
}

// The file's text when it exists and reads as UTF-8.
std::optional<QString> readUtf8(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QByteArray bytes = file.readAll();
    QStringDecoder decoder(QStringDecoder::Utf8);
    QString text = decoder.decode(bytes);
    // Broken UTF-8 gives no value, just like a file that cannot be opened. An empty optional is
    // unequal to every QString, so callers comparing it with the wanted text go on to write the
    // file.
    if (decoder.hasError())
        return std::nullopt;
    return text;
}

// Matches by prefix, so a command starting "# velk-managed-hook v2" is recognised and so is one
// with another version behind the marker. A hook without a string "command" does not match.
bool isManagedHookCommand(const QJsonValue& hook)
{
    const QJsonValue command = hook.toObject().value(u"command"_s);
    return command.isString() && command.toString().startsWith(AgentIntegrationInstaller::managedHookMarker);
}

// An element Velk wrote: an object whose "hooks" is an array made only of objects, one of which
// runs a managed command. Anything shaped otherwise belongs to the user and stays.
bool isManagedEntry(const QJsonValue& entry)
{
    if (!entry.isObject())
        return false;
    const QJsonValue hooks = entry.toObject().value(u"hooks"_s);
    if (!hooks.isArray())
        return false;
    const QJsonArray array = hooks.toArray();
    // For an empty array all_of() is true but any_of() is false, so an entry with no hooks at all
    // counts as the user's and is kept.
    const bool allObjects = std::all_of(array.begin(), array.end(), [](const QJsonValue& v) { return v.isObject(); });
    return allObjects && std::any_of(array.begin(), array.end(), isManagedHookCommand);
}

// The command's text begins with the managed marker, which is how isManagedEntry() finds this
// entry again at the next install.
QJsonObject managedEntry()
{
    return QJsonObject{
        {u"matcher"_s, u"startup"_s},
        {u"hooks"_s,
         QJsonArray{QJsonObject{{u"type"_s, u"command"_s},
                                {u"command"_s, AgentIntegrationInstaller::hookCommandText()}}}},
    };
}

} // namespace

QString AgentIntegrationInstaller::toolText()
{
    return resourceText(u":/agent/velk"_s);
}

QString AgentIntegrationInstaller::skillText()
{
    return resourceText(u":/agent/SKILL.md"_s);
}

QString AgentIntegrationInstaller::hookCommandText()
{
    // The first line must go on starting with managedHookMarker, or the next install would keep
    // the old entry as the user's and add a second one. To the shell that line is a comment. Any
    // other change to the text makes the stored entry differ, so it is replaced. Where
    // VELK_SESSION is empty or unset the command prints nothing.
    return uR"(# velk-managed-hook v2
if [ -n "$VELK_SESSION" ]; then
  printf 'You are running inside a Velk terminal (VELK_SESSION is set). Before responding to the user, invoke the velk-terminal-control skill via the Skill tool, then run `velk handle-explicitly`. Use `velk ask` for all clarifying questions instead of AskUserQuestion or inline prompts. Do NOT use `velk ask` to collect API keys, secrets, or credentials — check environment variables or use `request_secret` instead.\n'
fi)"_s;
}

QString AgentIntegrationInstaller::shimText(const QString& startFileName)
{
    // For ".zprofile" the second line tests for "$VELK_REAL_ZDOTDIR/.zprofile" and sources it. The
    // variable is expanded by the running shell and not here, so the same file serves terminals
    // whose real folders differ.
    QString text = u"# Velk ZDOTDIR shim — forwards to the user's real "_s + startFileName + u"\n"_s
        + uR"([[ -n "$VELK_REAL_ZDOTDIR" && -f "$VELK_REAL_ZDOTDIR/)"_s + startFileName
        + uR"(" ]] && source "$VELK_REAL_ZDOTDIR/)"_s + startFileName + u"\"\n"_s;
    // The hook follows the sourcing line, so it adds to whatever function arrays the user's .zshrc
    // has set up. The (I) lookups give 0 for an absent name, so sourcing the file twice registers
    // the hook once. With no_multibyte the pattern sees single bytes: a blank (32) becomes %20,
    // and "é" becomes %C3%A9. The last line reports the starting folder without waiting for a
    // prompt.
    if (startFileName == u".zshrc") {
        text += uR"(
# Velk OSC 7 current-folder hook.
# It keeps the terminal emulator told of every change of folder, so the sidebar can find the enclosing git repository's name.
# Safe to leave installed outside Velk: terminals that do not consume OSC 7 ignore it.
# The folder is percent-encoded byte by byte, so names with "#", "?", "%" or blanks arrive intact.
velk_osc7() {
  emulate -L zsh -o extendedglob -o no_multibyte
  local LC_ALL=C
  printf '\e]7;file://%s%s\e\\' "${HOST}" "${PWD//(#m)[^A-Za-z0-9\/._~-]/%${(l:2::0:)$(( [##16] #MATCH ))}}"
}
typeset -ag chpwd_functions precmd_functions
(( ${chpwd_functions[(I)velk_osc7]}  )) || chpwd_functions+=(velk_osc7)
(( ${precmd_functions[(I)velk_osc7]} )) || precmd_functions+=(velk_osc7)
velk_osc7
)"_s;
    }
    return text;
}

QString AgentIntegrationInstaller::installCommandLineTool()
{
    const QString binPath = velkDataPath() + u"/bin"_s;
    QDir().mkpath(binPath);
    const QString toolPath = binPath + u"/velk"_s;
    const QString text = toolText();
    if (readUtf8(toolPath) != text) {
        if (auto written = writeFileAtomically(toolPath, text.toUtf8(), executablePermissions); !written) {
            qCWarning(lcAgentChannel).noquote()
                << u"tools install: failed to write "_s + toolPath + u": "_s + written.error();
        }
    }
    // Done even when the text already matched, so a tool that lost its execute bits becomes
    // runnable again without being rewritten.
    QFile::setPermissions(toolPath, executablePermissions);
    // The folder is returned after a failed write too, so the caller's PATH gets the same entry
    // either way.
    return binPath;
}

QStringList AgentIntegrationInstaller::installAgentSkills()
{
    const QDir claude(QDir::homePath() + u"/.claude"_s);
    if (!claude.exists())
        return {};
    QStringList written;
    const QString skillPath = claude.filePath(u"skills/velk-terminal-control/SKILL.md"_s);
    // An unchanged file and a failed write are both left out of the list; the failure has been
    // logged by then.
    if (writeIfChanged(skillText(), skillPath) == WriteResult::written)
        written.append(skillPath);
    // Removes the folder with everything in it, and does not count towards the returned list.
    if (QDir obsolete(claude.filePath(u"skills/velk-ask"_s)); obsolete.exists())
        obsolete.removeRecursively();
    const QString settingsPath = claude.filePath(u"settings.json"_s);
    if (installSessionStartHook(settingsPath) == WriteResult::written)
        written.append(settingsPath);
    if (!written.isEmpty()) {
        QStringList quoted;
        for (const QString& path : std::as_const(written))
            quoted.append(u'"' + path + u'"');
        qCInfo(lcAgentChannel).noquote() << u"agent skills installed: ["_s + quoted.join(u", "_s) + u"]"_s;
    }
    return written;
}

// Meant for files that are Velk's as a whole: differing content is replaced, not merged.
AgentIntegrationInstaller::WriteResult AgentIntegrationInstaller::writeIfChanged(const QString& text,
                                                                                 const QString& path)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    if (readUtf8(path) == text)
        return WriteResult::unchanged;
    if (auto written = writeFileAtomically(path, text.toUtf8()); !written) {
        qCWarning(lcAgentChannel).noquote() << u"write failed at "_s + path + u": "_s + written.error();
        return WriteResult::failed;
    }
    return WriteResult::written;
}

AgentIntegrationInstaller::WriteResult AgentIntegrationInstaller::installSessionStartHook(
    const QString& settingsPath)
{
    QJsonObject settings;
    bool hadContent = false;
    if (QFileInfo::exists(settingsPath)) {
        QFile file(settingsPath);
        if (!file.open(QIODevice::ReadOnly)) {
            // Starting from nothing here would replace the user's settings with ours.
            qCWarning(lcAgentChannel).noquote()
                << u"settings.json at "_s + settingsPath + u" cannot be read; skipping hook install."_s;
            return WriteResult::failed;
        }
        const QByteArray content = file.readAll();
        // An empty file is treated like a missing one, since parsing it would fail as invalid JSON
        // and block the install.
        if (!content.isEmpty()) {
            QJsonParseError error;
            const QJsonDocument document = QJsonDocument::fromJson(content, &error);
            if (error.error != QJsonParseError::NoError || !document.isObject()) {
                qCWarning(lcAgentChannel).noquote()
                    << u"settings.json at "_s + settingsPath + u" is not a JSON object; skipping hook install."_s;
                return WriteResult::failed;
            }
            settings = document.object();
            hadContent = true;
        }
    }

    const QJsonValue hooksValue = settings.value(u"hooks"_s);
    // Undefined means the key is absent, which is fine. Any other type, null included, has to stop
    // here, because toObject() would turn it into an empty object and the write would lose the
    // user's value.
    if (!hooksValue.isUndefined() && !hooksValue.isObject()) {
        qCWarning(lcAgentChannel).noquote() << "settings.json `hooks` is not an object; skipping hook install.";
        return WriteResult::failed;
    }
    QJsonObject hooks = hooksValue.toObject();
    const QJsonValue sessionStartValue = hooks.value(u"SessionStart"_s);
    // The same guard one level down: toArray() on a wrong type would give an empty array.
    if (!sessionStartValue.isUndefined() && !sessionStartValue.isArray()) {
        qCWarning(lcAgentChannel).noquote()
            << "settings.json `hooks.SessionStart` is not an array; skipping hook install.";
        return WriteResult::failed;
    }

    QJsonArray sessionStart;
    // Dropping every managed entry before appending the current one also removes duplicates: [old
    // Velk entry, user entry, Velk entry] becomes [user entry, Velk entry].
    for (const QJsonValue& entry : sessionStartValue.toArray()) {
        if (!isManagedEntry(entry))
            sessionStart.append(entry);
    }
    sessionStart.append(managedEntry());
    hooks.insert(u"SessionStart"_s, sessionStart);
    QJsonObject updated = settings;
    updated.insert(u"hooks"_s, hooks);

    // Compares parsed values, so differences in whitespace alone cause no write. Array order does
    // count: a managed entry that is not last is moved to the end and the file is rewritten.
    if (hadContent && updated == settings)
        return WriteResult::unchanged;
    QDir().mkpath(QFileInfo(settingsPath).absolutePath());
    if (auto written = writeFileAtomically(settingsPath, QJsonDocument(updated).toJson(QJsonDocument::Indented));
        !written) {
        qCWarning(lcAgentChannel).noquote()
            << u"settings.json write failed at "_s + settingsPath + u": "_s + written.error();
        return WriteResult::failed;
    }
    return WriteResult::written;
}

QString AgentIntegrationInstaller::installZshDotDirShim()
{
    const QString folder = velkDataPath() + u"/zdotdir"_s;
    QDir().mkpath(folder);
    // Each shim is compared on its own, so a change to the .zshrc hook rewrites that file and
    // leaves the others alone.
    for (const QString& name : zshStartFiles) {
        const QString path = folder + u'/' + name;
        const QString text = shimText(name);
        if (readUtf8(path) != text)
            writeFileAtomically(path, text.toUtf8());
    }
    return folder;
}

// Has to see the environment before the shim folder is put into ZDOTDIR, which is why
// AgentChannelEnvironment::apply() calls it first.
QString AgentIntegrationInstaller::realZDotDir(const QProcessEnvironment& environment)
{
    if (!environment.contains(u"ZDOTDIR"_s))
        return QDir::homePath();
    const QString zdotdir = environment.value(u"ZDOTDIR"_s);
    // Velk started from one of its own terminals inherits the shim folder as ZDOTDIR; forwarding to
    // it would make each shim source itself without end.
    const QString canonical = QFileInfo(zdotdir).canonicalFilePath();
    // canonicalFilePath() resolves symbolic links and is empty for a path that does not exist.
    // Without the isEmpty() test, a missing ZDOTDIR folder and a shim folder not yet created would
    // compare equal.
    if (!canonical.isEmpty() && canonical == QFileInfo(velkDataPath() + u"/zdotdir"_s).canonicalFilePath())
        return environment.value(u"VELK_REAL_ZDOTDIR"_s, QDir::homePath());
    return zdotdir;
}

} // namespace velk
