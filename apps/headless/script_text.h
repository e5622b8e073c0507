#pragma once

#include <string>
#include <string_view>

#include "platform/input/input_script.h"

namespace arena::headless {

// The runner's text scripts: one command a line, compiled into `script` (format: see the
// README). Named targets (buttons, the joystick, drag fields) are found when their frame
// comes, so a script does not depend on the layout's pixels. Returns false and sets `error`,
// with the line number, on the first bad line; `script` then holds the lines before it.
bool CompileScript(std::string_view text, InputScript& script, std::string* error);

}  // namespace arena::headless
