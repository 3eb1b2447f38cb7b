#pragma once
#include "upper/widget.h"
