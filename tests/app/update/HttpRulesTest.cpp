#include "app/update/http/HttpRules.h"

#include <gtest/gtest.h>

TEST(HttpRules, ContentLengthIsSixtyFourBitDecimalOrNothing)
{
    unsigned long long length = 7;
    ASSERT_TRUE(ParseContentLength("4294967305", length));
    EXPECT_EQ(length, 4294967305ULL);
    ASSERT_TRUE(ParseContentLength("18446744073709551615", length));
    EXPECT_EQ(length, ~0ULL);
    ASSERT_TRUE(ParseContentLength("0", length));
    EXPECT_EQ(length, 0u);
    length = 7;
    for (const char* text :
         {"18446744073709551616", "99999999999999999999", "", "-1", "+5", " 5", "5 ", "0x10", "1e3", "12,3"})
        EXPECT_FALSE(ParseContentLength(text, length)) << text;
    EXPECT_EQ(length, 7u);
}

TEST(HttpRules, OriginIsSchemeHostAndPortWithDefaults)
{
    UrlOrigin origin;
    ASSERT_TRUE(ParseUrlOrigin("HTTP://Update.Example/x/y?z", origin));
    EXPECT_EQ(origin.scheme, "http");
    EXPECT_EQ(origin.host, "update.example");
    EXPECT_EQ(origin.port, 80u);
    ASSERT_TRUE(ParseUrlOrigin("https://update.example", origin));
    EXPECT_EQ(origin.port, 443u);
    ASSERT_TRUE(ParseUrlOrigin("http://127.0.0.1:38517/version", origin));
    EXPECT_EQ(origin.host, "127.0.0.1");
    EXPECT_EQ(origin.port, 38517u);
    for (const char* url : {"ftp://host/", "host/path", "http:///path", "http://host:0/",
                            "http://host:65536/", "http://host:x/", "http://good@evil/", "file://c:/x"})
        EXPECT_FALSE(ParseUrlOrigin(url, origin)) << url;
}

TEST(HttpRules, RedirectsStayOnTheSameServer)
{
    const std::string base = "http://127.0.0.1:8080/q17x/software/version";
    std::string target;
    ASSERT_TRUE(ResolveSameOriginRedirect(base, "/other/version", target));
    EXPECT_EQ(target, "http://127.0.0.1:8080/other/version");
    ASSERT_TRUE(ResolveSameOriginRedirect(base, "//127.0.0.1:8080/a", target));
    EXPECT_EQ(target, "http://127.0.0.1:8080/a");
    ASSERT_TRUE(ResolveSameOriginRedirect(base, "HTTP://127.0.0.1:8080/b", target));
    ASSERT_TRUE(ResolveSameOriginRedirect("http://h/x", "http://h:80/y", target));
    ASSERT_TRUE(ResolveSameOriginRedirect("http://h:8080", "/y", target));
    EXPECT_EQ(target, "http://h:8080/y");

    target = "unchanged";
    for (const char* location :
         {"http://localhost:8080/a", "http://127.0.0.1:8081/a", "https://127.0.0.1:8080/a", "//evil/a",
          "http://127.0.0.1:8080@evil/a", "relative/path", "", "/a b", "/a\r\nX-Injected: 1"})
        EXPECT_FALSE(ResolveSameOriginRedirect(base, location, target)) << location;
    EXPECT_EQ(target, "unchanged");
    EXPECT_TRUE(IsRedirectStatus(302));
    EXPECT_FALSE(IsRedirectStatus(304));
    EXPECT_FALSE(IsRedirectStatus(300));
}
