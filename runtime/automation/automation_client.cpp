/*
 * Turns each application-side operation into a call on the shared automation object. Each
 * operation takes the object from the holder (creating it on first use), fills an array of
 * variants sized by the method's descriptor, and calls the method by name through CallMethod. Text
 * goes in as GBK converted to a UTF-16 BSTR, and the found-pictures result comes back converted to
 * GBK. Allocation failures are caught, so every operation either takes effect or silently does
 * nothing, and FindPictures returns the empty text.
 */
#include "runtime/automation/automation_client.h"

#include <windows.h>

#include <new>

#include "contract/plugin_identity.h"
#include "runtime/automation/automation_object.h"
#include "runtime/automation/dispatch_call.h"
#include "runtime/text_and_folders/gbk_text.h"

namespace velmora::runtime {
namespace {

using win32::OwnedVariant;

// The BSTR takes an explicit length, so embedded zero characters survive; false only when the
// allocation fails, and the variant then owns the string.
bool SetText(OwnedVariant& argument, std::string_view gbk) {
  const std::wstring text = GbkToUtf16(gbk);
  BSTR value = SysAllocStringLen(text.data(), static_cast<UINT>(text.size()));
  if (!value) return false;
  argument.value.vt = VT_BSTR;
  argument.value.bstrVal = value;
  return true;
}

void SetLong(OwnedVariant& argument, int value) {
  argument.value.vt = VT_I4;
  argument.value.lVal = value;
}

}  // namespace

void AutomationSetPictureFolder(void* holder, std::string_view folderGbk) {
  try {
    IDispatch* object = AcquireAutomationObject(holder);
    if (!object) return;
    // The array length comes from the method descriptor, and each argument is filled by position.
    OwnedVariant arguments[kSetPictureFolderMethod.argumentCount];
    if (!SetText(arguments[0], folderGbk)) return;
    CallMethod(object, kSetPictureFolderMethod.name, arguments, nullptr);
  } catch (const std::bad_alloc&) {
  }
}

std::string AutomationFindPictures(void* holder, int left, int top, int right, int bottom,
                                   std::string_view picturesGbk, std::string_view toleranceGbk,
                                   double similarity, int direction) {
  try {
    IDispatch* object = AcquireAutomationObject(holder);
    if (!object) return {};
    OwnedVariant arguments[kFindPicturesMethod.argumentCount];
    SetLong(arguments[0], left);
    SetLong(arguments[1], top);
    SetLong(arguments[2], right);
    SetLong(arguments[3], bottom);
    // If the first text fails, the second is never built and the call is skipped.
    if (!SetText(arguments[4], picturesGbk) || !SetText(arguments[5], toleranceGbk)) return {};
    arguments[6].value.vt = VT_R8;
    arguments[6].value.dblVal = similarity;
    SetLong(arguments[7], direction);
    OwnedVariant result;
    // The answer is accepted only when the call succeeds and returns a non-null string; any other
    // result type counts as nothing found.
    if (FAILED(CallMethod(object, kFindPicturesMethod.name, arguments, &result.value)) ||
        result.value.vt != VT_BSTR || !result.value.bstrVal) {
      return {};
    }
    // The length comes from SysStringLen, not from a terminating zero.
    return Utf16ToGbk({result.value.bstrVal, SysStringLen(result.value.bstrVal)});
  } catch (const std::bad_alloc&) {
    return {};
  }
}

void AutomationPressKey(void* holder, int virtualKey) {
  try {
    IDispatch* object = AcquireAutomationObject(holder);
    if (!object) return;
    OwnedVariant arguments[kPressKeyMethod.argumentCount];
    SetLong(arguments[0], virtualKey);
    CallMethod(object, kPressKeyMethod.name, arguments, nullptr);
  } catch (const std::bad_alloc&) {
  }
}

// Releasing twice is harmless, as the holder is emptied on the first call.
void AutomationRelease(void* holder) { ReleaseAutomationObject(holder); }

}  // namespace velmora::runtime
