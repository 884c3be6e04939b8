#pragma once

// A real window on the display over real shells, with the agent tool's requests watched and a
// language model that answers nothing: the triage screen as a user meets it.
#include "../Windows/WindowFixture.h"
#include "ScriptedActivityBackend.h"

#include <Velk/AgentChannel/AgentIntegrationInstaller.h>
#include <Velk/AgentChannel/VelkAskFileWatcher.h>
#include <Velk/App/AppCommands.h>
#include <Velk/App/VelkWindow.h>
#include <Velk/Sessions/FrontSession.h>
#include <Velk/Shell/StockWidgetPalette.h>
#include <Velk/Triage/TriageCard.h>
#include <Velk/Triage/TriagePresenter.h>
#include <Velk/Triage/TriageView.h>
#include <Velk/WindowView/ContentView.h>

#include <support/RefusedPort.h>
#include <support/WaitUntil.h>

#include <QApplication>
#include <QPointer>
#include <QTest>

#include <gtest/gtest.h>

namespace velk::test {

class TriageWindowFixture : public ::testing::Test, public WindowFixture {
protected:
    TriageWindowFixture()
    {
        store.setMonitoringPolicyStore(&policyStore);
        backend->description = QStringLiteral("Running Tests");
        factory->backend = backend;
        preference.setOllamaBaseURL(ollamaAddress.url());
        preference.useOllama(QStringLiteral("llama3"));
        localLLM.configure();
        QApplication::setPalette(stockWidgetPalette(Appearance::dark));
        watcher.start();
    }
    ~TriageWindowFixture() override
    {
        delete m_window.data();
        FrontSession::setActiveSession(nullptr);
    }

    // Screenshots land next to the test binary, for a person to look at.
    static QString screenshotPath(const QString& name)
    {
        return QCoreApplication::applicationDirPath() + QStringLiteral("/triage-") + name + QStringLiteral(".png");
    }

    VelkWindow& openWindow()
    {
        m_window = new VelkWindow(WindowID::make(), store, commands, [](const WindowID&) {});
        m_window->resize(1000, 680);
        m_window->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(m_window));
        return *m_window;
    }
    static TriageView& triage(VelkWindow& window) { return window.contentView().triageView(); }
    static TerminalSession* shown(VelkWindow& window) { return triage(window).presenter().shownSession(); }
    // Both looks of the window, rendered afresh.
    void screenshots(VelkWindow& window, const QString& name)
    {
        for (Appearance appearance : {Appearance::light, Appearance::dark}) {
            QApplication::setPalette(stockWidgetPalette(appearance));
            QCoreApplication::processEvents();
            const QString file = name + (appearance == Appearance::dark ? QStringLiteral("-dark") : QStringLiteral("-light"));
            EXPECT_TRUE(window.grab().save(screenshotPath(file))) << file.toStdString();
        }
    }

    // Where Ollama is looked for: nothing answers there.
    RefusedPort ollamaAddress;
    const QString tool = AgentIntegrationInstaller::installCommandLineTool() + QStringLiteral("/velk");
    VelkAskFileWatcher watcher{store, &policyStore, runDirectoryPath()};
    std::shared_ptr<ScriptedActivityBackend> backend = std::make_shared<ScriptedActivityBackend>();
    AppCommands commands{WindowStore::shared(), {}};
    QPointer<VelkWindow> m_window;
};

} // namespace velk::test
