// Text on the Windows console. Reports and messages are UTF-8; a console
// shows them in its code page, which mangles Hungarian letters (ő, ű) in
// most of them, so text bound for a console goes through its wide-character
// interface instead. Redirected to a file or a pipe, the bytes stay UTF-8.
#ifndef PRESERVATION_TOOL_CLI_CONSOLE_H_
#define PRESERVATION_TOOL_CLI_CONSOLE_H_

namespace pc {

// On Windows, makes std::cout and std::cerr write through WriteConsoleW
// each that is a console; elsewhere, and for a redirected stream, does
// nothing. A main calls it once, before it writes anything.
void use_console_text();

// Whether standard error is a terminal (a console on Windows), where a
// line of progress may be written over.
bool stderr_is_terminal();

}  // namespace pc

#endif  // PRESERVATION_TOOL_CLI_CONSOLE_H_
