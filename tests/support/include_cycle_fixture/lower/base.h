// The lower folder includes the upper one's subfolder: this include closes a
// cycle (upper -> lower -> upper/sub -> upper) that the layer check must find.
#pragma once
#include "upper/sub/helper.h"
