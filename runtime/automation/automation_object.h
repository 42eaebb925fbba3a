// Creation of the automation object behind an application holder.
#pragma once

#include <windows.h>

namespace velmora::runtime {

// The object in the holder, created first when the holder is empty; null
// when it cannot be created. The holder keeps the reference.
IDispatch* AcquireAutomationObject(void* holder);

// Empties the holder and releases the object it held, if any.
void ReleaseAutomationObject(void* holder);

}  // namespace velmora::runtime
