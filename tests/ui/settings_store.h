// The runtime's settings commands (read and write a kept setting) over a map
// that outlives one "program": what a test's next run finds is what the last
// one kept. Every write is also recorded as "name=value", in order.
#pragma once

#include <cstring>
#include <map>
#include <span>
#include <string>
#include <vector>

#include "contract/commands.h"
#include "tests/fake/fake_runtime.h"

namespace velmora::test {

struct SettingsStore {
  std::map<std::string, std::string> kept;
  std::vector<std::string> writes;

  void Serve(fake::Runtime& runtime) {
    runtime.SetCore(kCoreReadSetting, [this, &runtime](std::span<const Arg> args) -> int64_t {
      const auto found = kept.find(fake::TextOf(args[0]));
      if (found == kept.end()) return 0;
      void* text = runtime.Allocate(found->second.size() + 1);
      std::memcpy(text, found->second.c_str(), found->second.size() + 1);
      return reinterpret_cast<intptr_t>(text);
    });
    runtime.SetCore(kCoreWriteSetting, [this](std::span<const Arg> args) -> int64_t {
      kept[fake::TextOf(args[0])] = fake::TextOf(args[1]);
      writes.push_back(fake::TextOf(args[0]) + "=" + fake::TextOf(args[1]));
      return 1;
    });
  }
};

}  // namespace velmora::test
