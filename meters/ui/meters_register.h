// The meters' windows register their Tools commands with the main frame.
#pragma once

void MetersRegisterWindows();
