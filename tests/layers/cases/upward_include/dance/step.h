#pragma once
#include "ui/panel_view.h"
