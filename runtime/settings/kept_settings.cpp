#include "runtime/settings/kept_settings.h"

namespace velmora::runtime {

void KeptSettings::LoadOnce() {
  if (loaded_) return;
  loaded_ = true;
  const std::optional<std::vector<unsigned char>> bytes = file_.read ? file_.read(kMaxSettingsFileBytes) : std::nullopt;
  if (!bytes) {
    load_ = SettingsLoad::kMissingOrUnreadable;
    return;
  }
  std::optional<Settings> parsed = ParseSettings(*bytes);
  if (!parsed) {
    load_ = SettingsLoad::kMalformed;
    return;
  }
  load_ = SettingsLoad::kRead;
  settings_ = std::move(*parsed);
}

std::optional<std::string> KeptSettings::Get(std::string_view name) {
  std::lock_guard guard(lock_);
  LoadOnce();
  const auto found = settings_.find(name);
  if (found == settings_.end()) return std::nullopt;
  return found->second;
}

bool KeptSettings::Set(std::string_view name, std::string_view value) {
  if (!IsSettingName(name) || !IsSettingValue(value)) return false;
  std::lock_guard guard(lock_);
  LoadOnce();
  const auto found = settings_.find(name);
  if (found != settings_.end() && found->second == value) return true;
  if (found == settings_.end() && settings_.size() >= kMaxSettings) return false;
  settings_.insert_or_assign(std::string(name), std::string(value));
  ++version_;
  return true;
}

bool KeptSettings::Save() {
  // Held through the write: a second save waits, then finds the file as
  // new as its own values, or writes newer ones.
  std::lock_guard turn(saving_);
  std::string text;
  uint64_t version = 0;
  {
    std::lock_guard guard(lock_);
    if (savedVersion_ == version_) return true;
    text = FormatSettings(settings_);
    version = version_;
  }
  if (!file_.replace || !file_.replace(text)) return false;
  std::lock_guard guard(lock_);
  savedVersion_ = version;
  return true;
}

bool KeptSettings::Unsaved() {
  std::lock_guard guard(lock_);
  return savedVersion_ != version_;
}

SettingsLoad KeptSettings::Loaded() {
  std::lock_guard guard(lock_);
  LoadOnce();
  return load_;
}

}  // namespace velmora::runtime
