#pragma once
// The start-up sequence and shutdown; does not return.
[[noreturn]] void RunProgram(int argc, char** argv);
