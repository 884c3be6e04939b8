/*
 * Checks how the theme choice, the desktop portal's colour scheme and the desktop palette's
 * fallback combine into one appearance. A forced theme wins, then the portal's preference, then
 * the fallback handed to the constructor. The portal tests run a fake settings service on a
 * private bus; changes travel over D-Bus, so each test waits for the reader or the appearance to
 * catch up before it judges the result.
 */
#include "FakeSettingsPortal.h"

#include <Platform/AppearancePortal.h>
#include <Velk/Shell/EffectiveAppearance.h>
#include <Velk/Shell/StockWidgetPalette.h>

#include <support/LogCapture.h>
#include <support/PrivateDBus.h>
#include <support/WaitUntil.h>

#include <QDBusConnection>

#include <gtest/gtest.h>

#include <memory>

using namespace Qt::StringLiterals;
using velk::Appearance;
using velk::AppTheme;
using velk::EffectiveAppearance;
using ColorScheme = velk::platform::AppearancePortal::ColorScheme;

namespace {

// The colour scheme numbers as the fake portal sends them; a plain 0 is used below for no
// preference.
constexpr uint portalDark = 1;
constexpr uint portalLight = 2;

// A private bus with the fake portal on it, and the connection Velk's side reads it through.
class PortalOnPrivateBus {
public:
    // Service and reader get separately named connections, because Qt hands back the existing
    // connection when a name is used twice. With withPortal false the bus runs but nobody owns the
    // portal's name, as on a desktop without one.
    explicit PortalOnPrivateBus(uint colorScheme, bool withPortal = true)
        : m_portal(colorScheme)
    {
        const QString address = m_bus.address();
        EXPECT_FALSE(address.isEmpty());
        QDBusConnection service = QDBusConnection::connectToBus(address, u"fake-portal"_s);
        if (withPortal) {
            // The object is registered before the service name, so whoever finds the name on the
            // bus also finds the object behind it.
            EXPECT_TRUE(service.registerObject(u"/org/freedesktop/portal/desktop"_s, &m_portal,
                                               QDBusConnection::ExportAllSlots | QDBusConnection::ExportAllSignals));
            EXPECT_TRUE(service.registerService(u"org.freedesktop.portal.Desktop"_s));
        }
        m_reader = std::make_unique<velk::platform::AppearancePortal>(
            QDBusConnection::connectToBus(address, u"portal-reader"_s));
    }
    ~PortalOnPrivateBus()
    {
        // The reader goes before the connection it uses is closed. The bus itself is a member and
        // ends after this body, so both connections are dropped while it still runs.
        m_reader.reset();
        QDBusConnection::disconnectFromBus(u"portal-reader"_s);
        QDBusConnection::disconnectFromBus(u"fake-portal"_s);
    }

    FakeSettingsPortal& portal() { return m_portal; }
    velk::platform::AppearancePortal& reader() { return *m_reader; }

private:
    velk::test::PrivateDBus m_bus;
    FakeSettingsPortal m_portal;
    std::unique_ptr<velk::platform::AppearancePortal> m_reader;
};

} // namespace

TEST(EffectiveAppearance, AutoFollowsThePortalsColourSchemeLive)
{
    PortalOnPrivateBus bus(portalLight);
    // The desktop palette says dark, the portal light: the portal wins once it has answered.
    EffectiveAppearance appearance(AppTheme::auto_, &bus.reader(), Appearance::dark);
    // Until the answer arrives the fallback may still apply, so the appearance is compared only
    // afterwards.
    ASSERT_TRUE(velk::test::waitUntil([&] { return bus.reader().hasAnswered(); }));
    EXPECT_EQ(appearance.appearance(), Appearance::light);

    // Recording starts once the portal's light is in force, so the list holds only the later
    // switches and not the initial settling.
    std::vector<Appearance> changes;
    QObject::connect(&appearance, &EffectiveAppearance::appearanceChanged,
                     [&changes](Appearance resolved) { changes.push_back(resolved); });
    // Other settings are not the colour scheme.
    bus.portal().announceOther(u"org.freedesktop.appearance"_s, u"contrast"_s, 1);
    bus.portal().announceOther(u"org.gnome.desktop.interface"_s, u"color-scheme"_s, portalDark);
    bus.portal().setColorScheme(portalDark);
    ASSERT_TRUE(velk::test::waitUntil([&] { return appearance.appearance() == Appearance::dark; }));
    bus.portal().setColorScheme(portalLight);
    ASSERT_TRUE(velk::test::waitUntil([&] { return appearance.appearance() == Appearance::light; }));
    EXPECT_EQ(changes, (std::vector{Appearance::dark, Appearance::light}));

    // No preference: the desktop's own palette decides.
    bus.portal().setColorScheme(0);
    // Waits on the reader rather than on the appearance, so the check below runs once the 0 has
    // arrived. The result goes from the portal's light back to the dark given to the constructor.
    ASSERT_TRUE(velk::test::waitUntil([&] { return bus.reader().colorScheme() == ColorScheme::noPreference; }));
    EXPECT_EQ(appearance.appearance(), Appearance::dark);
}

TEST(EffectiveAppearance, ForcedDarkIgnoresThePortalUntilAutoIsChosen)
{
    PortalOnPrivateBus bus(portalDark);
    EffectiveAppearance appearance(AppTheme::dark, &bus.reader(), Appearance::light);
    ASSERT_TRUE(velk::test::waitUntil([&] { return bus.reader().colorScheme() == ColorScheme::dark; }));
    bus.portal().setColorScheme(portalLight);
    // The appearance is expected not to move, so it gives nothing to wait for. Waiting until the
    // reader has seen light proves that the change arrived and was ignored.
    ASSERT_TRUE(velk::test::waitUntil([&] { return bus.reader().colorScheme() == ColorScheme::light; }));
    EXPECT_EQ(appearance.appearance(), Appearance::dark);

    appearance.setTheme(AppTheme::auto_);
    // Choosing auto takes effect within the call: the reader already holds light, so no further
    // event is needed.
    EXPECT_EQ(appearance.appearance(), Appearance::light);
    appearance.setTheme(AppTheme::light);
    bus.portal().setColorScheme(portalDark);
    ASSERT_TRUE(velk::test::waitUntil([&] { return bus.reader().colorScheme() == ColorScheme::dark; }));
    EXPECT_EQ(appearance.appearance(), Appearance::light);
}

TEST(EffectiveAppearance, WithoutAPortalAutoFollowsTheDesktopPaletteAndSaysNothing)
{
    // A desktop without the portal is an ordinary one, not a problem to print at every start.
    velk::test::LogCapture log("velk.platform");
    PortalOnPrivateBus bus(portalDark, /*withPortal=*/false);
    EffectiveAppearance appearance(AppTheme::auto_, &bus.reader(), Appearance::light);
    // A missing portal also counts as an answer, one without a preference, so this wait ends
    // instead of timing out.
    ASSERT_TRUE(velk::test::waitUntil([&] { return bus.reader().hasAnswered(); }));
    EXPECT_EQ(bus.reader().colorScheme(), ColorScheme::noPreference);
    EXPECT_EQ(appearance.appearance(), Appearance::light);
    EXPECT_EQ(log.lines(), QStringList());
}

TEST(EffectiveAppearance, StockWidgetPaletteCarriesItsAppearance)
{
    for (Appearance appearance : {Appearance::light, Appearance::dark}) {
        const QPalette palette = velk::stockWidgetPalette(appearance);
        EXPECT_EQ(velk::appearanceOf(palette), appearance);
        // Text stays readable on its window colour.
        const qreal contrast = std::abs(palette.color(QPalette::WindowText).lightnessF()
                                        - palette.color(QPalette::Window).lightnessF());
        // Lightness runs from 0 to 1. Black on white differs by 1.0 and passes, while greys of 0.3
        // and 0.7 differ by only 0.4 and fail.
        EXPECT_GT(contrast, 0.6);
    }
}
