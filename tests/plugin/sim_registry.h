// A simulated registry behind the plug-in's registry port: the per-user and
// machine-wide classes as keys (compared without case, parents made with
// their children) holding named texts; a place can refuse writes or
// deletions, a write can fail after a given number, and the other registry
// view can hold the class.
#pragma once

#include <map>
#include <optional>
#include <string>

#include "plugin/class_registration.h"

namespace velmora::plugin::testing {

class SimRegistry final : public RegistryPort {
 public:
  using Values = std::map<std::wstring, std::wstring>;  // value name ("" the default) -> text
  using Keys = std::map<std::wstring, Values>;         // lower-cased key -> its values

  // Sets a value as another program (or an earlier run) left it.
  void Set(ClassesPlace place, const std::wstring& key, const std::wstring& text, const std::wstring& name = L"");
  const Keys& KeysOf(ClassesPlace place) const { return places_[Index(place)]; }

  void RefuseWrites(ClassesPlace place) { refuseWrites_[Index(place)] = true; }
  void RefuseDeletions(ClassesPlace place) { refuseDeletions_[Index(place)] = true; }
  void FailWritesAfter(int count) { writesLeft_ = count; }
  void SetClassInOtherView(ClassesPlace place) { otherView_[Index(place)] = true; }

  std::optional<std::wstring> Read(ClassesPlace place, const std::wstring& key, const std::wstring& name) override;
  bool Exists(ClassesPlace place, const std::wstring& key) override;
  RegistryWrite Write(ClassesPlace place, const std::wstring& key, const std::wstring& name,
                      const std::wstring& text) override;
  bool DeleteTree(ClassesPlace place, const std::wstring& key) override;
  void DeleteIfEmpty(ClassesPlace place, const std::wstring& key) override;
  bool ClassInOtherView(ClassesPlace place) override { return otherView_[Index(place)]; }
  bool SameFile(const std::wstring& a, const std::wstring& b) override;

 private:
  static int Index(ClassesPlace place) { return place == ClassesPlace::kUser ? 0 : 1; }
  static std::wstring Lower(const std::wstring& text);
  static bool IsBelow(const std::wstring& key, const std::wstring& parent);

  Keys places_[2];
  bool refuseWrites_[2] = {false, false};
  bool refuseDeletions_[2] = {false, false};
  bool otherView_[2] = {false, false};
  int writesLeft_ = -1;  // -1: no limit
};

}  // namespace velmora::plugin::testing
