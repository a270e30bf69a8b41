// Loading DLLs from the system folder only: what the loader asks of Windows, where it
// takes the search flag and where it refuses it as Windows Vista and 7 without update
// KB2533623 do; what it hands out when a module of the name is in the process already;
// and the search order set at start.
#include <gtest/gtest.h>
#include <windows.h>

#include <cwctype>
#include <string>
#include <vector>

#include "lib/vcl/Handles.h"
#include "lib/vcl/SystemLibrary.h"
#include "support/ScopedOverride.h"

namespace {

std::wstring Lower(std::wstring text) {
  for (wchar_t& c : text) c = static_cast<wchar_t>(towlower(c));
  return text;
}

std::wstring SystemFolder() {
  wchar_t folder[MAX_PATH] = {};
  const UINT length = GetSystemDirectoryW(folder, MAX_PATH);
  return std::wstring(folder, length);
}

std::wstring ModuleFile(HMODULE module) {
  wchar_t path[MAX_PATH] = {};
  const DWORD length = GetModuleFileNameW(module, path, MAX_PATH);
  return std::wstring(path, length);
}

std::wstring FolderOf(const std::wstring& path) { return path.substr(0, path.find_last_of(L'\\')); }

// The file of the assembly that the manifest names for `name`, as the loader finds it
// when it loads `name` by that name.
std::wstring SideBySideFile(const wchar_t* name) {
  vcl::UniqueModule module(LoadLibraryExW(name, nullptr, 0));
  return module ? ModuleFile(module.get()) : L"(not loaded)";
}

// What the loader passed to Windows, one call each.
struct LoadCall {
  std::wstring name;
  DWORD flags;
};

std::vector<LoadCall> g_loads;
bool g_refuseSearchFlags = false;

HMODULE WINAPI RecordedLoad(LPCWSTR name, HANDLE file, DWORD flags) {
  g_loads.push_back({name, flags});
  if (g_refuseSearchFlags && (flags & LOAD_LIBRARY_SEARCH_SYSTEM32)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  return LoadLibraryExW(name, file, flags);
}

// The loader over the real one, recording; refusing the search flag as Vista does where
// asked to.
class RecordedLoader {
 public:
  explicit RecordedLoader(bool refuseSearchFlags) : saved_(vcl::LoaderSeam()) {
    g_loads.clear();
    g_refuseSearchFlags = refuseSearchFlags;
    vcl::LoaderSeam().loadLibraryExW = RecordedLoad;
  }
  ~RecordedLoader() { g_refuseSearchFlags = false; }

 private:
  ScopedOverride<vcl::LoaderApi> saved_;
};

TEST(SystemLibrary, LoadsFromTheSystemFolderWithOrWithoutTheSearchFlag) {
  const std::wstring system = SystemFolder();
  ASSERT_FALSE(system.empty());
  constexpr DWORD kSearch = LOAD_LIBRARY_SEARCH_SYSTEM32;
  constexpr DWORD kAltered = LOAD_WITH_ALTERED_SEARCH_PATH;
  struct Case {
    const char* what;
    bool refuseSearchFlags;
    const wchar_t* name;
    std::vector<LoadCall> calls;
    bool loaded;
  };
  const Case cases[] = {
      {"the flag taken", false, L"powrprof.dll", {{L"powrprof.dll", kSearch}}, true},
      // Its own imports then come from its folder, not from the program's.
      {"the flag refused: the full path, with the DLL's own folder searched for its imports",
       true, L"powrprof.dll",
       {{L"powrprof.dll", kSearch}, {system + L"\\powrprof.dll", kAltered}}, true},
      // By the path the manifest's activation context gives: version 6.
      {"the flag refused, a name the manifest redirects", true, L"comctl32.dll",
       {{L"comctl32.dll", kSearch}, {SideBySideFile(L"comctl32.dll"), kAltered}}, true},
      {"the flag refused, a DLL the system folder lacks: never by the bare name", true,
       L"tish_missing.dll",
       {{L"tish_missing.dll", kSearch}, {system + L"\\tish_missing.dll", kAltered}}, false},
      {"another failure than the refusal: no second try", false, L"tish_missing.dll",
       {{L"tish_missing.dll", kSearch}}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    RecordedLoader loader(c.refuseSearchFlags);
    const vcl::UniqueModule module = vcl::LoadSystemLibrary(c.name);
    ASSERT_EQ(g_loads.size(), c.calls.size());
    for (size_t i = 0; i < c.calls.size(); ++i) {
      EXPECT_EQ(Lower(g_loads[i].name), Lower(c.calls[i].name)) << "call " << i;
      EXPECT_EQ(g_loads[i].flags, c.calls[i].flags) << "call " << i;
    }
    ASSERT_EQ(static_cast<bool>(module), c.loaded);
    if (!module) continue;
    const std::wstring file = Lower(ModuleFile(module.get()));
    if (vcl::RedirectedBySideBySide(c.name)) {
      EXPECT_NE(file.find(L"\\winsxs\\"), std::wstring::npos) << "not the side-by-side copy";
    } else {
      EXPECT_EQ(FolderOf(file), Lower(system)) << "loaded from elsewhere";
    }
  }
}

// A name too long for any path is refused before Windows is asked by a path.
TEST(SystemLibrary, ANameTooLongForAPathIsNotLoaded) {
  RecordedLoader loader(true);
  const std::wstring name(2 * MAX_PATH, L'a');
  EXPECT_FALSE(vcl::LoadSystemLibrary(name.c_str()));
  ASSERT_EQ(g_loads.size(), 1u);
  EXPECT_EQ(g_loads[0].flags, static_cast<DWORD>(LOAD_LIBRARY_SEARCH_SYSTEM32));
}

// A DLL beside the program (this test program's own folder) is not taken: the test plants
// a copy of a system DLL there under a name the system folder lacks.
TEST(SystemLibrary, ADllBesideTheProgramIsNotLoaded) {
  const std::wstring self = ModuleFile(nullptr);
  const std::wstring planted = FolderOf(self) + L"\\tish_planted.dll";
  ASSERT_TRUE(CopyFileW((SystemFolder() + L"\\version.dll").c_str(), planted.c_str(), FALSE));
  for (bool refuse : {false, true}) {
    SCOPED_TRACE(refuse ? "the search flag refused" : "the search flag taken");
    RecordedLoader loader(refuse);
    EXPECT_FALSE(vcl::LoadSystemLibrary(L"tish_planted.dll"));
  }
  DeleteFileW(planted.c_str());
}

// Windows hands out a module already in the process for its bare name, from wherever it
// came: one of the tests' own DLLs, loaded first from a folder that is not the system
// folder, is refused under its name, whether the search flag is taken or refused. The
// folders include two that only a prefix comparison would take for the system folder.
TEST(SystemLibrary, AModuleOfTheNameLoadedFromElsewhereIsRefused) {
  const std::wstring testFolder = FolderOf(ModuleFile(nullptr));
  const std::wstring built = testFolder + L"\\planted_dll.dll";
  ASSERT_NE(GetFileAttributesW(built.c_str()), INVALID_FILE_ATTRIBUTES)
      << "the tests' planted_dll.dll is not beside the test program";
  const std::wstring system = SystemFolder();
  struct Case {
    const char* what;
    std::wstring folder;
  };
  const Case cases[] = {
      {"a folder beside the program", testFolder + L"\\tish_planted"},
      {"a folder whose name begins with the system folder's", system + L"x"},
      {"a folder inside the system folder", system + L"\\tish_planted"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CreateDirectoryW(c.folder.c_str(), nullptr);
    const std::wstring copy = c.folder + L"\\tish_preloaded.dll";
    ASSERT_TRUE(CopyFileW(built.c_str(), copy.c_str(), FALSE));
    {
      vcl::UniqueModule planted(LoadLibraryW(copy.c_str()));
      ASSERT_TRUE(planted);
      EXPECT_FALSE(vcl::IsSystemModule(planted.get(), L"tish_preloaded.dll"));
      for (bool refuse : {false, true}) {
        SCOPED_TRACE(refuse ? "the search flag refused" : "the search flag taken");
        RecordedLoader loader(refuse);
        EXPECT_FALSE(vcl::LoadSystemLibrary(L"tish_preloaded.dll"));
      }
    }
    DeleteFileW(copy.c_str());
    DeleteFileW((copy + L".loaded").c_str());
    RemoveDirectoryW(c.folder.c_str());
  }
  // A module of the system folder passes the same check, and so does one of a 32-bit
  // program on 64-bit Windows, whose system DLLs come from another folder.
  EXPECT_TRUE(vcl::IsSystemModule(GetModuleHandleW(L"kernel32.dll"), L"kernel32.dll"));
  EXPECT_TRUE(vcl::LoadSystemLibrary(L"kernel32.dll"));
}

// The common controls, which the program does not import, come as version 6 from the
// assembly the manifest names (this test program carries the program's manifest); on a
// Windows without the search flag only they may be loaded by name.
TEST(SystemLibrary, TheCommonControlsComeFromTheManifestsAssembly) {
  EXPECT_TRUE(vcl::RedirectedBySideBySide(L"comctl32.dll"));
  for (const wchar_t* name : {L"uxtheme.dll", L"powrprof.dll", L"oleacc.dll", L"tish_planted.dll"}) {
    EXPECT_FALSE(vcl::RedirectedBySideBySide(name)) << "redirected: " << name;
  }
  vcl::UniqueModule comctl32 = vcl::LoadSystemLibrary(L"comctl32.dll");
  ASSERT_TRUE(comctl32);
  EXPECT_NE(Lower(ModuleFile(comctl32.get())).find(L"\\winsxs\\"), std::wstring::npos)
      << "not the side-by-side copy";
  EXPECT_NE(GetProcAddress(comctl32.get(), "LoadIconWithScaleDown"), nullptr) << "not version 6";
  // The side-by-side store counts only for a name the manifest redirects.
  EXPECT_FALSE(vcl::IsSystemModule(comctl32.get(), L"tish_planted.dll"));
}

// The search order set at start: the system folder only where Windows can be told so;
// else at least without the current folder.
std::vector<std::wstring> g_searchCalls;
BOOL g_setDefaultResult = TRUE;
BOOL WINAPI RecordedSetDefault(DWORD flags) {
  g_searchCalls.push_back(L"SetDefaultDllDirectories " + std::to_wstring(flags));
  return g_setDefaultResult;
}
BOOL WINAPI RecordedSetDllDirectory(LPCWSTR path) {
  g_searchCalls.push_back(path ? L"SetDllDirectoryW \"" + std::wstring(path) + L"\""
                               : L"SetDllDirectoryW null");
  return TRUE;
}

TEST(SystemLibrary, TheSearchOrderSetAtStart) {
  const std::wstring setDefault =
      L"SetDefaultDllDirectories " + std::to_wstring(LOAD_LIBRARY_SEARCH_SYSTEM32);
  const std::wstring withoutCurrent = L"SetDllDirectoryW \"\"";
  struct Case {
    const char* what;
    bool haveSetDefault;
    BOOL setDefaultResult;
    std::vector<std::wstring> calls;
  };
  const Case cases[] = {
      {"SetDefaultDllDirectories there", true, TRUE, {setDefault}},
      {"SetDefaultDllDirectories missing (Vista, 7 without KB2533623)", false, TRUE,
       {withoutCurrent}},
      {"SetDefaultDllDirectories refusing", true, FALSE, {setDefault, withoutCurrent}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ScopedOverride<vcl::LoaderApi> saved(vcl::LoaderSeam());
    vcl::LoaderSeam().setDefaultDllDirectories = c.haveSetDefault ? RecordedSetDefault : nullptr;
    vcl::LoaderSeam().setDllDirectoryW = RecordedSetDllDirectory;
    g_setDefaultResult = c.setDefaultResult;
    g_searchCalls.clear();
    vcl::LoadDllsFromSystemFolderOnly();
    EXPECT_EQ(g_searchCalls, c.calls);
  }
}

}  // namespace
