// The user name and password of a URL never shown: in a bare address, inside a message,
// several in one text, and texts that only look like one.
#include <gtest/gtest.h>

#include "base/HideCredentials.h"

namespace {

TEST(HideCredentials, UserInformationBecomesStars) {
  const struct {
    const char* name;
    std::string in, out;
  } cases[] = {
      {"user and password", "https://admin:secret@host/sitemap.xml", "https://***@host/sitemap.xml"},
      {"user alone", "http://admin@host:8080/", "http://***@host:8080/"},
      {"a site's root", "https://admin:secret@host", "https://***@host"},
      {"an '@' in the password", "https://a:b@c@host/x", "https://***@host/x"},
      {"in a message", "获取sitemap失败：https://a:b@host/robots.txt 里没有 Sitemap 行",
       "获取sitemap失败：https://***@host/robots.txt 里没有 Sitemap 行"},
      {"several", "http://a:1@x/ and ftp://b:2@y?q", "http://***@x/ and ftp://***@y?q"},
      {"an '@' in the path stays", "http://host/@user/page", "http://host/@user/page"},
      {"an '@' in the query stays", "http://host/?mail=a@b.cn", "http://host/?mail=a@b.cn"},
      {"no URL", "mail a@b.cn", "mail a@b.cn"},
      {"no user information", "https://host/a", "https://host/a"},
      {"an empty user", "https://@host/", "https://***@host/"},
      {"at the end", "x https://a:b@", "x https://***@"},
      {"empty", "", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(HideCredentials(c.in), c.out) << c.name;
}

}  // namespace
