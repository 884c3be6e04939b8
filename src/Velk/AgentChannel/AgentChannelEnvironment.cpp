#include "AgentChannelEnvironment.h"

#include "AgentIntegrationInstaller.h"
#include "MonitoringPolicyStore.h"
#include "RunFolder.h"

#include <QFileInfo>
#include <QRandomGenerator>

#include <array>

using namespace Qt::StringLiterals;

namespace velk {

namespace {

constexpr int tokenBytes = 32;

} // namespace

QByteArray AgentChannelEnvironment::newSessionToken()
{
    std::array<quint32, tokenBytes / sizeof(quint32)> words{};
    QRandomGenerator::system()->fillRange(words.data(), words.size());
    return QByteArray(reinterpret_cast<const char*>(words.data()), tokenBytes).toHex();
}

QString AgentChannelEnvironment::osc7PromptCommand()
{
    // The folder goes percent-encoded byte by byte, so "#", "?", "%" and blanks in a name arrive as
    // part of the path instead of ending it or being decoded twice.
    return uR"sh(__velk_osc7() { local LC_ALL=C p="$PWD" out="" c i; for ((i = 0; i < ${#p}; i++)); do c=${p:i:1}; case $c in [A-Za-z0-9/._~-]) out+=$c ;; *) printf -v c '%%%02X' "'$c"; out+=$c ;; esac; done; printf '\e]7;file://%s%s\e\\' "${HOSTNAME}" "$out"; }; __velk_osc7)sh"_s;
}

QString AgentChannelEnvironment::velkPromptCommand()
{
    // Function keys reach the program in the terminal; readline inserts the tail of the ones it has
    // no binding for ("~", ";2~") as text, which a key skipping whole control sequences prevents.
    // Bound at the first prompt, once the user's start files have run.
    return uR"sh([[ -v __velk_keys ]] || { bind '"\e[": skip-csi-sequence' 2>/dev/null; __velk_keys=1; })sh"_s + u'\n' +
           osc7PromptCommand();
}

QString AgentChannelEnvironment::bashPromptCommand(const QString& userPromptCommand)
{
    const QString ours = velkPromptCommand();
    // A Velk started from a Velk terminal inherits the command already in front.
    if (userPromptCommand.isEmpty() || userPromptCommand == ours)
        return ours;
    if (userPromptCommand.startsWith(ours + u'\n'))
        return userPromptCommand;
    return ours + u'\n' + userPromptCommand;
}

void AgentChannelEnvironment::apply(QProcessEnvironment& environment, const Inputs& inputs)
{
    const QString realZDotDir = AgentIntegrationInstaller::realZDotDir(environment);
    const QString binPath = AgentIntegrationInstaller::installCommandLineTool();
    environment.insert(u"ZDOTDIR"_s, AgentIntegrationInstaller::installZshDotDirShim());
    environment.insert(u"VELK_REAL_ZDOTDIR"_s, realZDotDir);
    environment.insert(u"VELK_SESSION"_s, sessionIdText(inputs.sessionId));
    environment.insert(u"VELK_RUN_DIR"_s, runDirectoryPath());
    environment.insert(u"VELK_OSC"_s, u"7726"_s);
    if (inputs.modeJson)
        environment.insert(u"VELK_MODE"_s, QString::fromUtf8(*inputs.modeJson));
    else
        environment.remove(u"VELK_MODE"_s);
    environment.insert(u"VELK_TOKEN"_s, QString::fromLatin1(inputs.token));
    // Without a search path of Velk's own, the shell still needs the system's programs.
    const QString path = environment.value(u"PATH"_s, u"/usr/bin:/bin:/usr/sbin:/sbin"_s);
    environment.insert(u"PATH"_s, path.isEmpty() ? binPath : binPath + u':' + path);
    if (QFileInfo(inputs.shellPath).fileName() == u"bash")
        environment.insert(u"PROMPT_COMMAND"_s, bashPromptCommand(environment.value(u"PROMPT_COMMAND"_s)));
}

} // namespace velk
