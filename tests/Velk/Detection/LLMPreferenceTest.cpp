/*
 * Checks how the language model preferences are read from QSettings, written back and announced.
 * Each test builds a preference object, changes it through its setters, and compares three things:
 * the object's own values, the raw stored settings, and the number of signals. The signal that
 * asks for a rebuild is counted apart from the change signals, because the two follow different
 * rules. A second object made from the same settings shows what would be found after a restart.
 */
#include "SettingsHome.h"

#include <Velk/Detection/Keychain.h>
#include <Velk/Detection/LLMPreference.h>

#include <QSettings>
#include <QSignalSpy>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace velk {
namespace {

// The settings home is declared first, so it is constructed before the keychain and destroyed
// after it.
class LLMPreferenceTest : public ::testing::Test {
protected:
    // Goes to the settings directly, past the class under test, so that a test can plant values of
    // the wrong type and see exactly what was written.
    static void store(const char* key, const QVariant& value) { QSettings().setValue(QString::fromLatin1(key), value); }
    static QVariant stored(const char* key) { return QSettings().value(QString::fromLatin1(key)); }

    std::unique_ptr<LLMPreference> makePreference()
    {
        // The address given here is the deployment's default, which the preference reports as long
        // as none is stored.
        return std::make_unique<LLMPreference>(keychain, LLMPreference::Deployment{u"https://runner.example/api"_s, {}});
    }

    test::SettingsHome home;
    Keychain keychain;
};

TEST_F(LLMPreferenceTest, AFreshInstallationReadsTheDefaultsAndWritesNothing)
{
    const auto preference = makePreference();
    EXPECT_EQ(preference->mode(), LLMPreferenceMode::unset);
    EXPECT_EQ(preference->ollamaModel(), u""_s);
    EXPECT_EQ(preference->pemmicanBaseURL(), u"https://runner.example/api"_s);
    EXPECT_TRUE(preference->debugDetectReason());
    EXPECT_EQ(preference->ollamaBaseURL(), u"http://localhost:11434"_s);
    // Reading must not write the defaults back: a stored default would count as a choice and hide
    // a later change of the deployment.
    EXPECT_TRUE(QSettings().allKeys().isEmpty());
}

TEST_F(LLMPreferenceTest, StoredValuesAreTypeCheckedOnRead)
{
    struct Case {
        const char* name;
        // Held as QVariant, since a settings store can return a type other than the one expected.
        QVariant mode;
        QVariant debugDetectReason;
        QVariant ollamaModel;
        LLMPreferenceMode expectedMode;
        bool expectedDebug;
        QString expectedModel;
    };
    // Mode names match by exact letter case, so "Apple" reads as unset. The switch takes a bool or
    // the text "false", while "yes" and the number 0 leave it at its default of true. A model name
    // is kept with its spaces, but a list in its place reads as empty.
    const Case cases[] = {
        {"exact raw texts", u"ollama"_s, false, u"llama3.2"_s, LLMPreferenceMode::ollama, false, u"llama3.2"_s},
        {"auto", u"auto"_s, true, u""_s, LLMPreferenceMode::automatic, true, u""_s},
        {"letter case differs", u"Apple"_s, u"false"_s, u" spaced "_s, LLMPreferenceMode::unset, false, u" spaced "_s},
        {"unknown words", u"gpt"_s, u"yes"_s, QStringList{u"a"_s, u"b"_s}, LLMPreferenceMode::unset, true, u""_s},
        {"numbers", 2, 0, u"m"_s, LLMPreferenceMode::unset, true, u"m"_s},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        store(LLMPreference::modeKey, c.mode);
        store(LLMPreference::debugDetectReasonKey, c.debugDetectReason);
        store(LLMPreference::ollamaModelKey, c.ollamaModel);
        // A new object for each case, so that nothing read in the case before carries over.
        const auto preference = makePreference();
        EXPECT_EQ(preference->mode(), c.expectedMode);
        EXPECT_EQ(preference->debugDetectReason(), c.expectedDebug);
        EXPECT_EQ(preference->ollamaModel(), c.expectedModel);
    }
}

TEST_F(LLMPreferenceTest, ChoosingABackendWritesTheSettingsAndAsksForARebuild)
{
    const auto preference = makePreference();
    QSignalSpy rebuilds(preference.get(), &LLMPreference::backendConfigurationChanged);
    QSignalSpy modes(preference.get(), &LLMPreference::modeChanged);
    QSignalSpy models(preference.get(), &LLMPreference::ollamaModelChanged);

    preference->useOllama(u"qwen2.5"_s);
    EXPECT_EQ(stored(LLMPreference::modeKey), u"ollama"_s);
    EXPECT_EQ(stored(LLMPreference::ollamaModelKey), u"qwen2.5"_s);
    preference->useApple();
    EXPECT_EQ(stored(LLMPreference::modeKey), u"apple"_s);
    // Choosing another backend outright also clears the model name, unlike the picker, which the
    // next test covers.
    EXPECT_EQ(stored(LLMPreference::ollamaModelKey), u""_s);
    preference->useAuto();
    EXPECT_EQ(stored(LLMPreference::modeKey), u"auto"_s);
    preference->usePemmican();
    preference->usePemmican();
    EXPECT_EQ(stored(LLMPreference::modeKey), u"pemmican"_s);

    // Five choices give five requests, so repeating the current mode still asks for a rebuild even
    // though the mode signal stays silent.
    EXPECT_EQ(rebuilds.count(), 5);
    EXPECT_EQ(modes.count(), 4); // choosing the same mode again publishes nothing
    // Once when the name is set along with ollama, and once when choosing apple empties it; the
    // later choices find it empty already.
    EXPECT_EQ(models.count(), 2);
    EXPECT_EQ(makePreference()->mode(), LLMPreferenceMode::pemmican);
}

TEST_F(LLMPreferenceTest, ThePickerKeepsTheModelNameAndIgnoresUnset)
{
    const auto preference = makePreference();
    QSignalSpy rebuilds(preference.get(), &LLMPreference::backendConfigurationChanged);

    // Unset stands for having made no choice, so selecting it neither stores a mode nor asks for a
    // rebuild.
    preference->setModeSelection(LLMPreferenceMode::unset);
    EXPECT_EQ(rebuilds.count(), 0);
    EXPECT_FALSE(QSettings().contains(QString::fromLatin1(LLMPreference::modeKey)));

    preference->setModeSelection(LLMPreferenceMode::ollama);
    EXPECT_EQ(preference->mode(), LLMPreferenceMode::ollama);
    EXPECT_EQ(stored(LLMPreference::ollamaModelKey), u""_s);
    EXPECT_EQ(rebuilds.count(), 1);
}

TEST_F(LLMPreferenceTest, TypingAModelNameRebuildsOnlyWhileTheModeIsOllama)
{
    const auto preference = makePreference();
    preference->useAuto();
    QSignalSpy rebuilds(preference.get(), &LLMPreference::backendConfigurationChanged);

    // The name is stored for later use, but with another mode active it does not affect the
    // current backend, so a rebuild would be wasted.
    preference->setOllamaModelSelection(u"llama"_s);
    EXPECT_EQ(stored(LLMPreference::ollamaModelKey), u"llama"_s);
    EXPECT_EQ(preference->mode(), LLMPreferenceMode::automatic);
    EXPECT_EQ(rebuilds.count(), 0);

    preference->setModeSelection(LLMPreferenceMode::ollama);
    preference->setOllamaModelSelection(u"llama3"_s);
    preference->setOllamaModelSelection(u"llama3."_s);
    EXPECT_EQ(stored(LLMPreference::ollamaModelKey), u"llama3."_s);
    // One for the switch to ollama and one for each of the two edits. An unfinished name such as
    // "llama3." counts as well, since nothing here waits for the typing to stop.
    EXPECT_EQ(rebuilds.count(), 3);
}

TEST_F(LLMPreferenceTest, AnAddressIsStoredTrimmedAndRebuildsOnce)
{
    const auto preference = makePreference();
    QSignalSpy rebuilds(preference.get(), &LLMPreference::backendConfigurationChanged);
    QSignalSpy ollamaAddresses(preference.get(), &LLMPreference::ollamaBaseURLChanged);

    // The trailing space and newline are what a pasted address may bring along.
    preference->setOllamaBaseURL(u"http://gpu-box:11434 \n"_s);
    EXPECT_EQ(preference->ollamaBaseURL(), u"http://gpu-box:11434"_s);
    EXPECT_EQ(stored(LLMPreference::ollamaBaseURLKey), u"http://gpu-box:11434"_s);
    // Trimming sets the value a second time, which shows in the two change signals below, yet the
    // backend is rebuilt once for the pair.
    EXPECT_EQ(rebuilds.count(), 1);
    EXPECT_EQ(ollamaAddresses.count(), 2); // as typed, then trimmed

    preference->setPemmicanBaseURL(u" https://eu.runner.example"_s);
    EXPECT_EQ(stored(LLMPreference::pemmicanBaseURLKey), u"https://eu.runner.example"_s);
    preference->setPemmicanBaseURL(u""_s);
    EXPECT_EQ(stored(LLMPreference::pemmicanBaseURLKey), u""_s);
    // One from the ollama address and two from the pemmican address, emptying it included.
    EXPECT_EQ(rebuilds.count(), 3);
    // Only a missing value falls back to the deployment's address, so a user can clear the field
    // and have it stay cleared.
    EXPECT_EQ(makePreference()->pemmicanBaseURL(), u""_s); // a stored empty text is taken as it is
}

TEST_F(LLMPreferenceTest, TheReasoningSwitchIsWrittenWithoutARebuild)
{
    const auto preference = makePreference();
    QSignalSpy rebuilds(preference.get(), &LLMPreference::backendConfigurationChanged);
    QSignalSpy switches(preference.get(), &LLMPreference::debugDetectReasonChanged);

    // The switch starts as true, so the first call changes it and the second finds nothing to
    // change: one signal for two calls.
    preference->setDebugDetectReason(false);
    preference->setDebugDetectReason(false);
    EXPECT_EQ(switches.count(), 1);
    EXPECT_EQ(rebuilds.count(), 0);
    // A new object reads the value back, which proves that it reached the settings even though no
    // rebuild was asked for.
    EXPECT_FALSE(makePreference()->debugDetectReason());
}

} // namespace
} // namespace velk
