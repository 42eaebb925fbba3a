#pragma once

namespace velmora {

// The brand's web site: host name only, no scheme. The window descriptions
// use the same text (ui/forms, value SITE).
inline constexpr char kSiteAddress[] = "velmora.example";

}  // namespace velmora
