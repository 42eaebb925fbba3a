#include "app_image/image.h"
#include "image/image.h"
