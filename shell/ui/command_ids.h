// Command numbers of menus and accelerators as toolkit ids. The toolkit takes
// menu ids only below 0x7FFF, so command numbers from 0x8000 up (the programs'
// own commands and the standard edit commands) move down to 0x1800 + (n - 0x8000);
// smaller numbers (controls, buttons) stay as they are.
#pragma once

constexpr int CommandId(int number) { return number >= 0x8000 ? number - 0x8000 + 0x1800 : number; }
// The command number of a toolkit id made by CommandId.
constexpr int CommandNumber(int id) { return id >= 0x1800 && id < 0x8000 ? id - 0x1800 + 0x8000 : id; }

static_assert(CommandId(57634) < 0x7FFF, "standard edit commands fit");
static_assert(CommandNumber(CommandId(37736)) == 37736);
