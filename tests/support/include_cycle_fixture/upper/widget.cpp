#include "upper/widget.h"
#include "lower/base.h"
#include <vector>
