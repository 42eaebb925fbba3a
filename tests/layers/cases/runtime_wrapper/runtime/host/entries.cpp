#include "runtime/host/entry_table.h"
#include "contract/entries.h"
#include "platform/runtime.h"
