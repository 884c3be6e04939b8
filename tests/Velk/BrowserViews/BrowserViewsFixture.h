#pragma once

#include "../Windows/WindowFixture.h"

#include <Velk/App/AppCommands.h>
#include <Velk/App/VelkWindow.h>
#include <Velk/Shell/StockWidgetPalette.h>

#include <support/LoopbackHttpServer.h>

#include <QApplication>
#include <QCoreApplication>
#include <QPainter>
#include <QPointer>
#include <QSettings>
#include <QTest>

#include <gtest/gtest.h>

namespace velk::test {

// A real window over a temporary home, in light or dark, with a loopback server whose every path
// is a page titled after the path; pictures are saved beside the test for a person to look at.
class BrowserViewsFixture : public WindowFixture {
public:
    BrowserViewsFixture()
    {
        server.setHandler([](const LoopbackHttpServer::Request& request) { return page(request); });
        QSettings().setValue(WindowSessionModel::verticalTabsKey, false);
    }
    ~BrowserViewsFixture() { delete m_window.data(); }

    // A page titled after its path.
    static LoopbackHttpServer::Reply page(const LoopbackHttpServer::Request& request)
    {
        LoopbackHttpServer::Reply reply;
        const QByteArray name = request.path.mid(1);
        reply.body = "<title>" + name + "</title><body style='background:#2a6f97;color:white;font:24px sans-serif'>"
                     "<h1>" + name + "</h1><p>Served from the loopback server.</p></body>";
        reply.headers.append(std::pair<QByteArray, QByteArray>("Content-Type", "text/html; charset=utf-8"));
        return reply;
    }

    VelkWindow& openWindow(Appearance appearance)
    {
        m_appearance = appearance;
        QApplication::setPalette(stockWidgetPalette(appearance));
        m_window = new VelkWindow(WindowID::make(), store, commands, [](const WindowID&) {});
        m_window->resize(1200, 720);
        m_window->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(m_window));
        m_window->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(m_window));
        return *m_window;
    }

    QString picturePath(const QString& what) const
    {
        return QCoreApplication::applicationDirPath() + u"/browser-views-" + what + u'-'
               + (m_appearance == Appearance::dark ? u"dark" : u"light") + u".png";
    }
    // Web pages draw apart from the widget tree's own painting, so their pictures are laid over
    // the widget's, and what floats over a page is laid over that again.
    void save(QWidget& widget, const QString& what, const QList<QWidget*>& pages = {},
              const QList<QWidget*>& floating = {}) const
    {
        QPixmap picture = widget.grab();
        QPainter painter(&picture);
        for (QWidget* page : pages)
            if (page && page->isVisible())
                painter.drawPixmap(page->mapTo(&widget, QPoint(0, 0)), page->grab());
        for (QWidget* over : floating)
            if (over && over->isVisible())
                painter.drawPixmap(over->mapTo(&widget, QPoint(0, 0)), over->grab());
        painter.end();
        picture.save(picturePath(what));
    }

    LoopbackHttpServer server;
    AppCommands commands{WindowStore::shared(), {}};
    QPointer<VelkWindow> m_window;
    Appearance m_appearance = Appearance::light;
};

} // namespace velk::test
