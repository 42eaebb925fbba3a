/* Stand-ins for krnln.fnr in the loader's end-to-end tests, one DLL per
 * behaviour (chosen by FAKE_BEHAVIOUR at build time):
 *   FAKE_EXITS    the start routine checks it was handed the image header at
 *                 the start of the executable's .data section and ends the
 *                 process with FAKE_EXIT_CODE (99 when the check fails);
 *   FAKE_RETURNS  the start routine returns;
 *   FAKE_REFUSES  GetNewSock answers 0;
 *   FAKE_NO_EXPORT  there is no GetNewSock.
 * Released with FreeLibrary, a DLL leaves "freed.txt" beside itself. */
#include <windows.h>

#include "contract/hand_off.h"

#define FAKE_EXITS 1
#define FAKE_RETURNS 2
#define FAKE_REFUSES 3
#define FAKE_NO_EXPORT 4

static HMODULE self;

static int IsImageAtDataStart(const unsigned char* header) {
  const unsigned char* base = (const unsigned char*)GetModuleHandleW(NULL);
  const IMAGE_NT_HEADERS* nt = (const IMAGE_NT_HEADERS*)(base + ((const IMAGE_DOS_HEADER*)base)->e_lfanew);
  const IMAGE_SECTION_HEADER* sections = IMAGE_FIRST_SECTION(nt);
  const IMAGE_SECTION_HEADER* data = &sections[2];
  if (nt->FileHeader.NumberOfSections < 3 || lstrcmpA((const char*)data->Name, ".data") != 0) return 0;
  if (data->Characteristics != 0xE0000040u || header != base + data->VirtualAddress) return 0;
  return header[0] == 'W' && header[1] == 'J' && header[2] == 0 && header[3] == 0;
}

static void WINAPI StartImage(const unsigned char* header) {
#if FAKE_BEHAVIOUR == FAKE_EXITS
  ExitProcess(IsImageAtDataStart(header) ? FAKE_EXIT_CODE : 99);
#else
  (void)header;
  (void)IsImageAtDataStart;
#endif
}

#if FAKE_BEHAVIOUR != FAKE_NO_EXPORT
__declspec(dllexport) void* WINAPI GetNewSock(DWORD key) {
#if FAKE_BEHAVIOUR == FAKE_REFUSES
  (void)key;
  return NULL;
#else
  return key == kHandOffKey ? (void*)StartImage : NULL;
#endif
}
#else
__declspec(dllexport) void* WINAPI GetOtherSock(DWORD key) {
  (void)key;
  return (void*)StartImage;
}
#endif

BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID reserved) {
  if (reason == DLL_PROCESS_ATTACH) self = instance;
  /* reserved is NULL when FreeLibrary unloads the DLL, not at process exit. */
  if (reason == DLL_PROCESS_DETACH && reserved == NULL) {
    char path[MAX_PATH];
    DWORD n = GetModuleFileNameA(self, path, MAX_PATH);
    while (n > 0 && path[n - 1] != '\\') --n;
    if (n > 0 && n + 10 < MAX_PATH) {
      lstrcpyA(path + n, "freed.txt");
      HANDLE marker = CreateFileA(path, GENERIC_WRITE, 0, NULL, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, NULL);
      if (marker != INVALID_HANDLE_VALUE) CloseHandle(marker);
    }
  }
  return TRUE;
}
