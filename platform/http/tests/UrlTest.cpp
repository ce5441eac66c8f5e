#include "platform/http/Url.h"

#include <gtest/gtest.h>

using orvel::http::maskPassword;
using orvel::http::Url;

struct CrackCase {
    const char* text;
    const char* scheme;
    const char* host;
    int port;
    const char* user;
    const char* password;
    const char* path;
};

class UrlCrack : public ::testing::TestWithParam<CrackCase> {};

TEST_P(UrlCrack, SplitsIntoThePiecesAConnectionNeeds)
{
    const CrackCase& c = GetParam();
    const auto url = Url::crack(c.text);
    ASSERT_TRUE(url.has_value()) << c.text;
    EXPECT_EQ(url->scheme, c.scheme);
    EXPECT_EQ(url->host, c.host);
    EXPECT_EQ(url->port, c.port);
    EXPECT_EQ(url->user, c.user);
    EXPECT_EQ(url->password, c.password);
    EXPECT_EQ(url->path, c.path);
}

INSTANTIATE_TEST_SUITE_P(
    Forms, UrlCrack,
    ::testing::Values(
        CrackCase{"http://cam1/orvel-cgi/mjpg/video.cgi?resolution=352x288&camera=1", "http",
                  "cam1", 80, "", "", "/orvel-cgi/mjpg/video.cgi?resolution=352x288&camera=1"},
        CrackCase{"HTTP://10.0.0.5:8080/a", "http", "10.0.0.5", 8080, "", "", "/a"},
        CrackCase{"https://cam", "https", "cam", 443, "", "", "/"},
        CrackCase{"http://root:p@ss@cam:81/x#frag", "http", "cam", 81, "root", "p@ss", "/x"},
        CrackCase{"http://viewer@cam/", "http", "cam", 80, "viewer", "", "/"},
        CrackCase{"http://[::1]:8000/v?x=1", "http", "::1", 8000, "", "", "/v?x=1"},
        CrackCase{"http://cam?q=1", "http", "cam", 80, "", "", "/?q=1"}));

TEST(UrlCrack, RefusesWhatIsNotAnHttpUrl)
{
    for (const char* bad : {"cam1/video", "ftp://cam/", "http://", "http://:80/", "http://cam:0/",
                            "http://cam:70000/", "http://cam:8o/", "http://[::1/"})
        EXPECT_FALSE(Url::crack(bad).has_value()) << bad;
}

TEST(UrlMask, HidesOnlyThePassword)
{
    EXPECT_EQ(maskPassword("http://root:secret@cam/video.cgi"), "http://root:***@cam/video.cgi");
    EXPECT_EQ(maskPassword("http://a:b@c@cam:81/x?u=a:b@c"), "http://a:***@cam:81/x?u=a:b@c");
    EXPECT_EQ(maskPassword("http://root@cam/"), "http://root@cam/");
    EXPECT_EQ(maskPassword("http://cam/x?user=a:b@c"), "http://cam/x?user=a:b@c");
    EXPECT_EQ(maskPassword("not a url"), "not a url");
}
