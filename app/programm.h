#pragma once
// The program entry: single-instance guard, main window, message loop.
int RunProgram(int argc, char** argv);
