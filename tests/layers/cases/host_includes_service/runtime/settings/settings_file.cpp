#include "runtime/settings/settings_file.h"
#include "runtime/host/trace.h"
#include "runtime/host/runtime_state.h"
#include "runtime/text_and_folders/gbk_text.h"
