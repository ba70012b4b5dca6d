#pragma once

#include <array>
#include <cstddef>

namespace oxlen {

// The web pages the editor opens: three text links over the background picture and the information menu's
// entries.
enum class WebLink { MakerSite, ProductPage, Manual, FirstPartner, SecondPartner, AboutUkraine, Count };

struct WebLinkRow {
  WebLink link;
  const char* address;
};

// The maker's and the partners' pages are placeholders under reserved example domains until the real
// addresses exist.
inline constexpr std::array<WebLinkRow, static_cast<std::size_t>(WebLink::Count)> kWebLinks{{
    {WebLink::MakerSite, "https://www.example.com/"},
    {WebLink::ProductPage, "https://www.example.com/oxlen/"},
    {WebLink::Manual, "https://files.example.com/oxlen/Oxlen-Manual.pdf"},
    {WebLink::FirstPartner, "https://www.example.org/"},
    {WebLink::SecondPartner, "https://www.example.net/"},
    {WebLink::AboutUkraine, "https://ukraine.ua/"},
}};

constexpr const char* WebAddress(WebLink link) { return kWebLinks[static_cast<std::size_t>(link)].address; }

namespace detail {
constexpr bool WebLinksInEnumOrder() {
  for (std::size_t i = 0; i < kWebLinks.size(); ++i) {
    if (static_cast<std::size_t>(kWebLinks[i].link) != i) return false;
  }
  return true;
}
}  // namespace detail
static_assert(detail::WebLinksInEnumOrder(), "WebAddress looks rows up by position");

}  // namespace oxlen
