#include "app_image/image.h"
#include "image/bytes.h"
