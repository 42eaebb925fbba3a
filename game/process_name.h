// The game's executable name; process lookups compare it ignoring letter case.
#pragma once

namespace velmora {

inline constexpr char kGameProcessName[] = "GameApp.exe";

}  // namespace velmora
