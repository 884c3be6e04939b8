// What typed text stands for: development and local network servers over http, the rest over https.
#include <Velk/Browser/TypedAddress.h>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace velk {
namespace {

// The whole optional is compared, so a missing address and a wrong one both fail, and so does an
// address made from text that should give none.
TEST(TypedAddress, LocalServersGetHttpOtherHostsHttpsAndSchemesStayAsTyped)
{
    // An empty optional stands for text that leads nowhere. It is not the same as an optional that
    // holds an empty QUrl.
    struct Case {
        QString typed;
        std::optional<QUrl> url;
    };
    const Case cases[] = {
        {u"localhost:3000"_s, QUrl(u"http://localhost:3000"_s)},
        {u"localhost"_s, QUrl(u"http://localhost"_s)},
        {u"LocalHost:3000/app?x=1"_s, QUrl(u"http://localhost:3000/app?x=1"_s)},
        {u"  localhost:3000 \n"_s, QUrl(u"http://localhost:3000"_s)},
        {u"api.localhost:8080/v1"_s, QUrl(u"http://api.localhost:8080/v1"_s)},
        {u"printer.local"_s, QUrl(u"http://printer.local"_s)},
        {u"127.0.0.1:8000"_s, QUrl(u"http://127.0.0.1:8000"_s)},
        {u"127.1.2.3"_s, QUrl(u"http://127.1.2.3"_s)},
        {u"10.0.0.7:5173"_s, QUrl(u"http://10.0.0.7:5173"_s)},
        {u"172.16.4.2"_s, QUrl(u"http://172.16.4.2"_s)},
        {u"172.31.255.255"_s, QUrl(u"http://172.31.255.255"_s)},
        {u"192.168.1.20:8080/admin"_s, QUrl(u"http://192.168.1.20:8080/admin"_s)},
        {u"[::1]:3000"_s, QUrl(u"http://[::1]:3000"_s)},
        {u"[fd12:3456::1]"_s, QUrl(u"http://[fd12:3456::1]"_s)},
        // Public hosts and names that only look local.
        {u"example.com"_s, QUrl(u"https://example.com"_s)},
        {u"localhost.example.com"_s, QUrl(u"https://localhost.example.com"_s)},
        {u"mylocal"_s, QUrl(u"https://mylocal"_s)},
        {u"local.example.com:3000"_s, QUrl(u"https://local.example.com:3000"_s)},
        {u"172.32.0.1"_s, QUrl(u"https://172.32.0.1"_s)},
        {u"192.169.0.1"_s, QUrl(u"https://192.169.0.1"_s)},
        {u"8.8.8.8"_s, QUrl(u"https://8.8.8.8"_s)},
        {u"[2001:db8::1]"_s, QUrl(u"https://[2001:db8::1]"_s)},
        // A scheme the user typed is kept.
        {u"https://localhost:3000"_s, QUrl(u"https://localhost:3000"_s)},
        {u"http://example.com"_s, QUrl(u"http://example.com"_s)},
        {u"ftp://files.example.com/a"_s, QUrl(u"ftp://files.example.com/a"_s)},
        // Nothing to go to.
        {u"   "_s, std::nullopt},
        {u""_s, std::nullopt},
        {u"http://exa mple.com"_s, std::nullopt},
    };
    for (const Case& c : cases) {
        // The trace names the typed text when a row fails, and EXPECT lets the rows after it still
        // run.
        SCOPED_TRACE(c.typed.toStdString());
        EXPECT_EQ(TypedAddress::url(c.typed), c.url);
    }
}

// Only web addresses need a host; text that forms no address is not an address refused.
TEST(TypedAddress, AWebAddressWithoutAHostIsRefusedSayingWhy)
{
    const std::pair<QString, std::optional<QString>> cases[] = {
        {u"http://"_s, u"Cannot open http://: the address has no host."_s},
        {u"  HTTPS:// "_s, u"Cannot open HTTPS://: the address has no host."_s},
        {u"http://:3000/app"_s, u"Cannot open http://:3000/app: the address has no host."_s},
        {u"http://localhost"_s, std::nullopt},
        {u"localhost:3000"_s, std::nullopt},
        {u"file:///tmp/notes.html"_s, std::nullopt},
        {u"about:blank"_s, std::nullopt},
        {u"   "_s, std::nullopt},
    };
    for (const auto& [typed, refusal] : cases) {
        SCOPED_TRACE(typed.toStdString());
        // Blank text gives an empty optional from url() as well, so no refusal does not mean that
        // there is an address to open.
        EXPECT_EQ(TypedAddress::refusal(typed), refusal);
    }
}

} // namespace
} // namespace velk
