/* Velmora.exe: finds the runtime library and hands it the application image
 * that fills this executable's .data section. No C runtime: the entry point
 * is LoaderEntry and the only imports are the eleven functions used here. */
#include <windows.h>

#include "contract/hand_off.h"

/* image_data.S: the image header is the first byte of .data. */
extern const unsigned char velmora_image[];

typedef void(WINAPI* ImageStartRoutine)(const void* imageHeader);
typedef ImageStartRoutine(WINAPI* GetNewSockRoutine)(DWORD key);

enum {
  kPathBufferSize = 260,
  /* The executable's path is read with this limit, not the buffer's 260: the
   * helper's loader always did, and a path of 128 characters or more is cut
   * there, the folder search then working on the cut text. Kept so the
   * loader looks where it always looked. */
  kModuleNameLimit = 128,
  kRegistryValueSize = 259,    /* one less than the buffer: room for a NUL */
};

static const char kRuntimeBeside[] = "krnln.fnr";
static const char kRuntimeInstalled[] = "krnln.fne";

static int ReportFailure(void) {
  MessageBoxA(NULL, "Not found the kernel library or the kernel library is invalid!", "Error", MB_ICONERROR);
  return -1;
}

/* Cuts `path` (length n) right after the last backslash that lies before its
 * last five characters. */
static void CutToFolder(char* path, int n) {
  int i = n - 6;
  while (i >= 0 && path[i] != '\\') --i;
  path[i < 0 ? 0 : i + 1] = '\0';
}

/* "X:\..." or "\\server\...": a folder that names the same place from any
 * current folder. LoadLibraryA would look for anything else along the DLL
 * search order. */
static int IsAbsoluteFolder(const char* path) {
  const char drive = (char)(path[0] | 0x20);
  if (drive >= 'a' && drive <= 'z' && path[1] == ':' && path[2] == '\\') return 1;
  return path[0] == '\\' && path[1] == '\\';
}

/* The installation folder from the registry into `path`, with a trailing
 * backslash and room left for the file name. 0 when there is none or it is
 * not absolute. */
static int ReadInstallFolder(char* path) {
  HKEY key;
  DWORD size = kRegistryValueSize;
  LONG status;
  int length;
  if (RegOpenKeyExA(HKEY_CURRENT_USER, "Software\\Tarnwick\\E\\Install", 0, KEY_READ, &key) != ERROR_SUCCESS) {
    return 0;
  }
  status = RegQueryValueExA(key, "Path", NULL, NULL, (BYTE*)path, &size);
  RegCloseKey(key);
  if (status != ERROR_SUCCESS) return 0;
  /* The stored value need not end in a NUL; size is at most 259. */
  path[size] = '\0';
  length = lstrlenA(path);
  if (length == 0 || !IsAbsoluteFolder(path)) return 0;
  if (path[length - 1] != '\\') {
    if (length + 1 >= kPathBufferSize) return 0;
    lstrcatA(path, "\\");
    ++length;
  }
  return length + (int)sizeof kRuntimeInstalled <= kPathBufferSize;
}

static int LoaderMain(void) {
  char path[kPathBufferSize];
  HMODULE runtime;
  GetNewSockRoutine getNewSock;
  ImageStartRoutine startImage;

  CutToFolder(path, (int)GetModuleFileNameA(NULL, path, kModuleNameLimit));
  lstrcatA(path, kRuntimeBeside);
  runtime = LoadLibraryA(path);
  if (runtime == NULL) {
    if (!ReadInstallFolder(path)) return ReportFailure();
    lstrcatA(path, kRuntimeInstalled);
    runtime = LoadLibraryA(path);
    if (runtime == NULL) return ReportFailure();
  }
  getNewSock = (GetNewSockRoutine)(void*)GetProcAddress(runtime, "GetNewSock");
  if (getNewSock == NULL) {
    FreeLibrary(runtime);
    return ReportFailure();
  }
  startImage = getNewSock(kHandOffKey);
  if (startImage == NULL) {
    FreeLibrary(runtime);
    return ReportFailure();
  }
  startImage(velmora_image);
  return 0;
}

void LoaderEntry(void) { ExitProcess((UINT)LoaderMain()); }
