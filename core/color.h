#pragma once

#include <cstdint>

// A colour as the panels and the colour dialog hold it: red in the low byte,
// then green, then blue; the top byte carries flags the dialogs ignore.
using TColor = std::int32_t;
