// The class registration on a simulated registry: another program's
// registration of the class is left exactly as it was, ours is written per
// user (machine-wide only where the user's classes refuse it), replaced, and
// removed again, with nothing half written left behind.
#include "plugin/class_registration.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "contract/plugin_identity.h"
#include "tests/plugin/sim_registry.h"

namespace velmora::plugin::testing {
namespace {

constexpr ClassesPlace kUser = ClassesPlace::kUser;
constexpr ClassesPlace kMachine = ClassesPlace::kMachine;

const std::wstring kOurFile = L"C:\\Games\\Velmora\\dm.dll";
const std::wstring kOtherFile = L"D:\\Tools\\Other\\dm.dll";
const std::wstring kProgId = kPluginProgIdWide;

std::wstring Server() { return ClassKey() + L"\\InprocServer32"; }

// Keys of the class, its ProgID or its type library left in a place.
std::vector<std::wstring> OursLeft(const SimRegistry& registry, ClassesPlace place) {
  std::vector<std::wstring> left;
  auto lower = [](std::wstring text) {
    for (wchar_t& c : text) c = static_cast<wchar_t>(towlower(c));
    return text;
  };
  for (const std::wstring& id : {lower(kPluginClassIdWide), lower(kPluginTypeLibraryIdWide), lower(kProgId)}) {
    for (const auto& [key, values] : registry.KeysOf(place)) {
      if (key.find(id) != std::wstring::npos) left.push_back(key);
    }
  }
  return left;
}

void ExpectOurRegistration(SimRegistry& registry, ClassesPlace place, bool win64) {
  EXPECT_EQ(kOurFile, registry.Read(place, Server(), L""));
  EXPECT_EQ(L"Both", registry.Read(place, Server(), L"ThreadingModel"));
  EXPECT_EQ(kPluginClassNameWide, registry.Read(place, ClassKey(), L""));
  EXPECT_EQ(kProgId, registry.Read(place, ClassKey() + L"\\ProgID", L""));
  EXPECT_EQ(kPluginTypeLibraryIdWide, registry.Read(place, ClassKey() + L"\\TypeLib", L""));
  EXPECT_EQ(kPluginClassIdWide, registry.Read(place, kProgId + L"\\CLSID", L""));
  EXPECT_EQ(kOurFile, registry.Read(place, TypeLibraryFileKey(win64), L""));
}

// Another program's registration, in either place: registering and
// unregistering ours change nothing anywhere, whichever build runs.
TEST(ClassRegistration, AnotherProgramsRegistrationIsLeftAsItWas) {
  struct Case {
    const char* what;
    ClassesPlace place;
    std::wstring key, text;
  };
  const Case cases[] = {
      {"another file machine-wide", kMachine, Server(), kOtherFile},
      {"another file per user", kUser, Server(), kOtherFile},
      {"another out-of-process server", kMachine, ClassKey() + L"\\LocalServer32", L"D:\\Tools\\server.exe"},
      {"another 32-bit type library", kMachine, TypeLibraryFileKey(false), kOtherFile},
      {"another 64-bit type library", kUser, TypeLibraryFileKey(true), kOtherFile},
      {"the ProgID given to another class", kMachine, kProgId + L"\\CLSID",
       L"{00000000-1111-2222-3333-444444444444}"},
  };
  for (const Case& c : cases) {
    for (bool win64 : {false, true}) {
      // The other build's type library names no file of this build's class.
      if (c.key == TypeLibraryFileKey(!win64)) continue;
      SCOPED_TRACE(std::string(c.what) + (win64 ? ", 64-bit build" : ", 32-bit build"));
      SimRegistry registry;
      registry.Set(c.place, ClassKey(), L"dmsoft");
      registry.Set(c.place, c.key, c.text);
      registry.Set(c.place, kProgId + L"\\CLSID", kPluginClassIdWide);
      if (c.key == kProgId + L"\\CLSID") registry.Set(c.place, c.key, c.text);
      const SimRegistry::Keys user = registry.KeysOf(kUser), machine = registry.KeysOf(kMachine);

      EXPECT_EQ(RegistrationResult::kTakenByOther, RegisterOurClass(registry, kOurFile, win64));
      EXPECT_EQ(user, registry.KeysOf(kUser));
      EXPECT_EQ(machine, registry.KeysOf(kMachine));

      EXPECT_EQ(RemovalResult::kRemoved, UnregisterOurClass(registry, kOurFile, win64));
      EXPECT_EQ(user, registry.KeysOf(kUser));
      EXPECT_EQ(machine, registry.KeysOf(kMachine));
    }
  }
}

TEST(ClassRegistration, GoesPerUserAndIsRemovedWithoutATrace) {
  for (bool win64 : {false, true}) {
    SimRegistry registry;
    ASSERT_EQ(RegistrationResult::kRegistered, RegisterOurClass(registry, kOurFile, win64));
    ExpectOurRegistration(registry, kUser, win64);
    EXPECT_TRUE(OursLeft(registry, kMachine).empty());

    ASSERT_EQ(RegistrationResult::kRegistered, RegisterOurClass(registry, kOurFile, win64));  // again: the same
    ExpectOurRegistration(registry, kUser, win64);

    EXPECT_EQ(RemovalResult::kRemoved, UnregisterOurClass(registry, kOurFile, win64));
    EXPECT_TRUE(OursLeft(registry, kUser).empty());
    EXPECT_EQ(RemovalResult::kRemoved, UnregisterOurClass(registry, kOurFile, win64));  // nothing left is fine
  }
}

TEST(ClassRegistration, OurOwnEarlierRegistrationIsReplacedAndRemoved) {
  SimRegistry registry;
  // An earlier run, the path written in other letters, an older threading model.
  const std::wstring sameFile = L"c:\\games\\VELMORA\\DM.DLL";
  registry.Set(kUser, Server(), sameFile);
  registry.Set(kUser, Server(), L"Apartment", L"ThreadingModel");
  registry.Set(kUser, TypeLibraryFileKey(true), sameFile);
  ASSERT_EQ(RegistrationResult::kRegistered, RegisterOurClass(registry, kOurFile, true));
  ExpectOurRegistration(registry, kUser, true);

  EXPECT_EQ(RemovalResult::kRemoved, UnregisterOurClass(registry, kOurFile, true));
  EXPECT_TRUE(OursLeft(registry, kUser).empty());
}

// An earlier run as administrator registered machine-wide: it stays ours,
// the new registration goes per user, and removal needs the right to delete there.
TEST(ClassRegistration, OurMachineWideRegistrationNeedsTheRightToRemoveIt) {
  SimRegistry registry;
  registry.Set(kMachine, Server(), kOurFile);
  registry.Set(kMachine, TypeLibraryFileKey(false), kOurFile);
  ASSERT_EQ(RegistrationResult::kRegistered, RegisterOurClass(registry, kOurFile, false));
  ExpectOurRegistration(registry, kUser, false);
  EXPECT_EQ(kOurFile, registry.Read(kMachine, Server(), L""));

  registry.RefuseDeletions(kMachine);
  EXPECT_EQ(RemovalResult::kRefused, UnregisterOurClass(registry, kOurFile, false));
  EXPECT_TRUE(OursLeft(registry, kUser).empty());
  EXPECT_EQ(kOurFile, registry.Read(kMachine, Server(), L""));

  SimRegistry elevated;  // the same, with the right to delete
  elevated.Set(kMachine, Server(), kOurFile);
  elevated.Set(kMachine, kProgId + L"\\CLSID", kPluginClassIdWide);
  elevated.Set(kMachine, TypeLibraryFileKey(false), kOurFile);
  EXPECT_EQ(RemovalResult::kRemoved, UnregisterOurClass(elevated, kOurFile, false));
  EXPECT_TRUE(OursLeft(elevated, kMachine).empty());
}

TEST(ClassRegistration, MachineWideOnlyWhenTheUsersClassesRefuseAndNothingHalfWrittenStays) {
  SimRegistry userRefuses;
  userRefuses.RefuseWrites(kUser);
  ASSERT_EQ(RegistrationResult::kRegistered, RegisterOurClass(userRefuses, kOurFile, true));
  ExpectOurRegistration(userRefuses, kMachine, true);
  EXPECT_TRUE(OursLeft(userRefuses, kUser).empty());

  SimRegistry bothRefuse;
  bothRefuse.RefuseWrites(kUser);
  bothRefuse.RefuseWrites(kMachine);
  EXPECT_EQ(RegistrationResult::kRefused, RegisterOurClass(bothRefuse, kOurFile, true));
  EXPECT_TRUE(OursLeft(bothRefuse, kUser).empty());
  EXPECT_TRUE(OursLeft(bothRefuse, kMachine).empty());

  for (int writes = 0; writes < 11; ++writes) {  // a write failing at every step of the way
    SCOPED_TRACE(writes);
    SimRegistry failing;
    failing.FailWritesAfter(writes);
    EXPECT_EQ(RegistrationResult::kFailed, RegisterOurClass(failing, kOurFile, true));
    EXPECT_TRUE(OursLeft(failing, kUser).empty());
    EXPECT_TRUE(OursLeft(failing, kMachine).empty());
  }
}

// The ProgID and the type library's shared keys serve every registration of
// the class in the place: they stay while another one needs them.
TEST(ClassRegistration, SharedKeysStayWhileAnotherRegistrationUsesThem) {
  SimRegistry registry;
  registry.Set(kUser, TypeLibraryFileKey(false), kOtherFile);  // the other build's, another program's
  registry.SetClassInOtherView(kUser);
  ASSERT_EQ(RegistrationResult::kRegistered, RegisterOurClass(registry, kOurFile, true));
  ExpectOurRegistration(registry, kUser, true);

  EXPECT_EQ(RemovalResult::kRemoved, UnregisterOurClass(registry, kOurFile, true));
  EXPECT_FALSE(registry.Exists(kUser, ClassKey()));
  EXPECT_FALSE(registry.Exists(kUser, TypeLibraryFileKey(true)));
  EXPECT_EQ(kOtherFile, registry.Read(kUser, TypeLibraryFileKey(false), L""));
  EXPECT_EQ(kPluginClassIdWide, registry.Read(kUser, kProgId + L"\\CLSID", L""));
}

}  // namespace
}  // namespace velmora::plugin::testing
